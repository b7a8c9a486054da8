// Menu screens not built yet; removed when the menu screens land.
#include "app/MainForm.h"
#include "app/Screens.h"
#include "menus/Config.h"

namespace velmar {

void MainMenuFrame(TMainForm&, int32_t) {}
void CreditsFrame(TMainForm&, int32_t) {}
void NewGameFrame(TMainForm&, int32_t) {}
void OptionsFrame(TMainForm&, int32_t) {}
void ScanPictures(TMainForm&, int32_t) {}
void LoadConfig(TMainForm&) {}
void SaveConfig(TMainForm&) {}

}  // namespace velmar
