#include "ui/Notice.h"

#include <algorithm>

#include "display/DXDraw.h"
#include "display/Surface.h"
#include "ui/GameContext.h"

namespace velmar {

namespace {
constexpr uint32_t kNoticeColor = 0xB7D0FF;  // RGB (255, 208, 183), the menus' text colour
constexpr int kNoticeY = 280;
}  // namespace

void ShowNotice(GameContext& form, std::string text) {
    auto& notice = form.notice;
    // A newer notice replaces the one shown, unless that one has not been on
    // the screen yet (two troubles found at the same start): then it follows.
    if (!notice.Line.empty() && notice.ShownMs == 0 && notice.Line != text) {
        auto& waiting = notice.Waiting;
        if (std::find(waiting.begin(), waiting.end(), text) == waiting.end()) waiting.push_back(std::move(text));
        return;
    }
    notice.Line = std::move(text);
    notice.ShownMs = 0;
}

void DrawNotice(GameContext& form, int32_t dt) {
    auto& notice = form.notice;
    if (notice.Line.empty()) return;
    notice.ShownMs += dt;
    if (notice.ShownMs > NoticeShowMs) {
        notice.Line.clear();
        if (!notice.Waiting.empty()) {
            notice.Line = notice.Waiting.front();
            notice.Waiting.erase(notice.Waiting.begin());
            notice.ShownMs = 0;
        }
        return;
    }
    auto& canvas = form.display->Surface()->Canvas();
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.Color = 0;
    canvas.Font.Name = "Arial";
    canvas.Font.Size = 14;
    canvas.Font.Bold = true;
    canvas.Font.Color = kNoticeColor;
    const std::string line = " " + notice.Line + " ";
    canvas.TextOut((800 - canvas.TextWidth(line)) / 2, kNoticeY, line);
    canvas.Release();
}

FrameDue NoticeNextDue(const GameContext& form) {
    const auto& notice = form.notice;
    if (notice.Line.empty()) return FrameDue::Never();
    if (notice.ShownMs <= 0 || notice.ShownMs > NoticeShowMs) return FrameDue::EveryFrame();
    // It goes in the first frame that takes its time past NoticeShowMs.
    return FrameDue::In(static_cast<uint32_t>(NoticeShowMs + 1 - notice.ShownMs));
}

}  // namespace velmar
