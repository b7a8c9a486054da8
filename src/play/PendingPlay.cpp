// The play screen not built yet; removed when it lands.
#include "app/Input.h"
#include "app/MainForm.h"
#include "app/Screens.h"

namespace velmar {

void PlayFrame(TMainForm&, int32_t) {}
void BuildPuzzle(TMainForm&) {}
void PlayPointerMoved(TMainForm&) {}
void PlayLeftClick(TMainForm&) {}

}  // namespace velmar
