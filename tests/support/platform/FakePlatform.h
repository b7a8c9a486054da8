// A scriptable stand-in for the platform, for tests of the display layer:
// the display can refuse to open or be lost, presented frames are counted,
// and fonts are simple boxes with known metrics.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace velmar::testing {

// Every character is a box of CharWidth() x Height() pixels whose left
// CharWidth() - 1 columns are fully covered.
class FakeFont : public Font {
public:
    FakeFont(int points, bool bold) : points_(points), bold_(bold) {}
    // Half the point size rounded up, plus one when bold: 12 points gives 6, or 7 bold.
    int CharWidth() const { return (points_ + 1) / 2 + (bold_ ? 1 : 0); }
    int TextWidth(const std::string& text) override { return CharWidth() * static_cast<int>(text.size()); }
    // Points converted at 96 pixels per inch: 12 points gives 16 pixels.
    int Height() override { return points_ * 96 / 72; }
    TextMask Render(const std::string& text) override {
        TextMask mask;
        mask.width = TextWidth(text);
        mask.height = Height();
        mask.coverage.assign(static_cast<size_t>(mask.width) * mask.height, 0);
        // The last column of each character's box is left at 0, so neighbouring characters are one
        // empty column apart.
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                if (x % CharWidth() != CharWidth() - 1) mask.coverage[static_cast<size_t>(y) * mask.width + x] = 255;
        return mask;
    }

private:
    int points_;
    bool bold_;
};

class FakePlatform : public Platform {
public:
    // --- knobs --------------------------------------------------------------
    bool displayOpens = true;
    // DisplayLost reports this value; tests set it to simulate a lost display.
    bool displayLost = false;
    bool windowActive = true;

    // --- records ----------------------------------------------------------------
    int openCount = 0;
    int closeCount = 0;
    // The fullScreen flag of the latest OpenDisplay call.
    bool lastFullScreen = false;
    int presentCount = 0;
    int passedFrames = 0;
    // A packed copy of the last presented frame: each row's pitch padding is dropped, so rows are
    // width pixels long.
    std::vector<uint16_t> lastFrame;
    int fontsOpened = 0;

    // Time moves only when a test sets now or WaitForEvent advances it.
    uint32_t Milliseconds() override { return now; }
    bool PollEvent(PlatformEvent&) override { return false; }
    // No event is ever queued, so a wait always lasts the whole maxMs and moves the clock by it.
    bool WaitForEvent(uint32_t maxMs) override {
        now += maxMs;
        return false;
    }
    bool OpenDisplay(int, int, bool fullScreen) override {
        // The call is counted even when displayOpens makes it fail.
        ++openCount;
        lastFullScreen = fullScreen;
        return displayOpens;
    }
    void CloseDisplay() override { ++closeCount; }
    bool DisplayLost() override { return displayLost; }
    void Present(const uint16_t* pixels, int width, int height, int pitchPixels) override {
        ++presentCount;
        lastFrame.assign(static_cast<size_t>(width) * height, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                lastFrame[static_cast<size_t>(y) * width + x] = pixels[static_cast<size_t>(y) * pitchPixels + x];
    }
    void PassFrame() override { ++passedFrames; }
    bool WindowActive() override { return windowActive; }
    void SetCaption(const std::string&) override {}
    void ShowCursor(bool) override {}
    void ShowError(const std::string&, const std::string&) override {}
    void OpenUrl(const std::string&) override {}
    std::unique_ptr<Font> OpenFont(const std::string& name, int points, bool bold) override {
        ++fontsOpened;
        // Only Arial opens; any other name is counted and then yields null, which lets tests reach
        // the missing-font case.
        if (name != "Arial") return nullptr;
        return std::make_unique<FakeFont>(points, bold);
    }
    // Audio never opens, sound buffers are null and music never opens.
    bool OpenAudio() override { return false; }
    void CloseAudio() override {}
    std::unique_ptr<SoundBuffer> MakeSoundBuffer(const std::vector<uint8_t>&, const std::string&) override {
        return nullptr;
    }
    bool MusicOpen(const std::string&) override { return false; }
    void MusicPlay() override {}
    void MusicStop() override {}
    void MusicClose() override {}
    bool GetLineVolume(int, uint32_t&) override { return false; }
    void SetLineVolume(int, uint32_t) override {}

    // The clock read by Milliseconds; tests may set it directly.
    uint32_t now = 0;
};

}  // namespace velmar::testing
