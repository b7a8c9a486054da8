#include "ui/Notice.h"

#include "ui/GameContext.h"
#include "display/DXDraw.h"
#include "display/Surface.h"

namespace velmar {

namespace {
constexpr uint32_t kNoticeColor = 0xB7D0FF;  // RGB (255, 208, 183), the menus' text colour
constexpr int kNoticeY = 280;
}  // namespace

void ShowNotice(GameContext& form, std::string text) {
    form.records.Notice = std::move(text);
    form.records.NoticeMs = 0;
}

void DrawNotice(GameContext& form, int32_t dt) {
    auto& records = form.records;
    if (records.Notice.empty()) return;
    records.NoticeMs += dt;
    if (records.NoticeMs > NoticeShowMs) {
        records.Notice.clear();
        return;
    }
    auto& canvas = form.display->Surface()->Canvas();
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.Color = 0;
    canvas.Font.Name = "Arial";
    canvas.Font.Size = 14;
    canvas.Font.Bold = true;
    canvas.Font.Color = kNoticeColor;
    const std::string line = " " + records.Notice + " ";
    canvas.TextOut((800 - canvas.TextWidth(line)) / 2, kNoticeY, line);
    canvas.Release();
}

}  // namespace velmar
