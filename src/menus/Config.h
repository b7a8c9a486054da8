// The configuration file velmar.cfg: settings, slot names and high scores.
#pragma once

namespace velmar {

class TMainForm;

void LoadConfig(TMainForm& form);
void SaveConfig(TMainForm& form);

}  // namespace velmar
