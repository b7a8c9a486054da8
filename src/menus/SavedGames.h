// Saved games: one file per slot, puzzle01.sav to puzzle08.sav.
#pragma once

#include <cstdint>

namespace velmar {

class TMainForm;

void SaveGame(TMainForm& form, int32_t slot);
void LoadGame(TMainForm& form, int32_t slot);

}  // namespace velmar
