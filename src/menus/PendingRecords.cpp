// Saved games and scores not built yet; removed when they land.
#include "app/MainForm.h"
#include "app/ScreenIds.h"
#include "app/Screens.h"
#include "menus/SavedGames.h"

namespace velmar {

void LoadGameFrame(TMainForm&, int32_t) {}
void SaveGameFrame(TMainForm&, int32_t) {}
void HighScoresFrame(TMainForm&, int32_t) {}
void EnterFinishedScreen(TMainForm& form) { form.SetScreen(ScreenMainMenu); }
void SaveGame(TMainForm&, int32_t) {}
void LoadGame(TMainForm&, int32_t) {}

}  // namespace velmar
