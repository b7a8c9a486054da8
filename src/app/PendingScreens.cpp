// Screens and steps whose subsystems have not landed yet. Each entry is
// removed from this file when its real implementation arrives.
#include "app/Input.h"
#include "app/MainForm.h"
#include "app/ScreenIds.h"
#include "app/Screens.h"
#include "menus/Config.h"
#include "menus/SavedGames.h"

namespace velmar {

void MainMenuFrame(TMainForm&, int32_t) {}
void CreditsFrame(TMainForm&, int32_t) {}
void NewGameFrame(TMainForm&, int32_t) {}
void OptionsFrame(TMainForm&, int32_t) {}
void LoadGameFrame(TMainForm&, int32_t) {}
void SaveGameFrame(TMainForm&, int32_t) {}
void HighScoresFrame(TMainForm&, int32_t) {}
void PrepareMenuBackdrop(TMainForm&) {}
void ScanPictures(TMainForm&, int32_t) {}
void EnterFinishedScreen(TMainForm& form) { form.SetScreen(ScreenMainMenu); }
void PlayFrame(TMainForm&, int32_t) {}
void BuildPuzzle(TMainForm&) {}
void PlayPointerMoved(TMainForm&) {}
void PlayLeftClick(TMainForm&) {}
void LoadConfig(TMainForm&) {}
void SaveConfig(TMainForm&) {}
void SaveGame(TMainForm&, int32_t) {}
void LoadGame(TMainForm&, int32_t) {}

}  // namespace velmar
