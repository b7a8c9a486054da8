#include "ui/Notice.h"

#include <algorithm>
#include <limits>

#include "display/DXDraw.h"
#include "display/Surface.h"
#include "ui/GameContext.h"

namespace velmar {

namespace {
constexpr uint32_t kNoticeColor = 0xB7D0FF;  // RGB (255, 208, 183), the menus' text colour
constexpr int kNoticeY = 280;
}  // namespace

void ShowNotice(GameContext& form, std::string text) {
    auto& records = form.records;
    // A newer notice replaces the one shown, unless that one has not been on
    // the screen yet (two troubles found at the same start): then it follows.
    if (!records.Notice.empty() && records.NoticeMs == 0 && records.Notice != text) {
        auto& waiting = records.NoticesWaiting;
        if (std::find(waiting.begin(), waiting.end(), text) == waiting.end()) waiting.push_back(std::move(text));
        return;
    }
    records.Notice = std::move(text);
    records.NoticeMs = 0;
}

void DrawNotice(GameContext& form, int32_t dt) {
    auto& records = form.records;
    if (records.Notice.empty()) return;
    records.NoticeMs += dt;
    if (records.NoticeMs > NoticeShowMs) {
        records.Notice.clear();
        if (!records.NoticesWaiting.empty()) {
            records.Notice = records.NoticesWaiting.front();
            records.NoticesWaiting.erase(records.NoticesWaiting.begin());
            records.NoticeMs = 0;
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
    const std::string line = " " + records.Notice + " ";
    canvas.TextOut((800 - canvas.TextWidth(line)) / 2, kNoticeY, line);
    canvas.Release();
}

uint32_t NoticeNothingDueMs(const GameContext& form) {
    const auto& records = form.records;
    if (records.Notice.empty()) return std::numeric_limits<uint32_t>::max();
    if (records.NoticeMs <= 0 || records.NoticeMs > NoticeShowMs) return 0;
    // It goes in the first frame that takes its time past NoticeShowMs.
    return static_cast<uint32_t>(NoticeShowMs + 1 - records.NoticeMs);
}

}  // namespace velmar
