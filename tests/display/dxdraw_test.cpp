#include "display/DXDraw.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "display/DisplayErrors.h"
#include "display/DisplayFixtures.h"
#include "display/ImageList.h"
#include "display/Sprite.h"
#include "support/FakePlatform.h"

namespace velmar {
namespace {

using testing::FakePlatform;

struct DisplayDXDrawTest : ::testing::Test {
    std::vector<std::string> log;  // outlives the component, whose finalising is logged
    FakePlatform platform;
    TDXDraw display{platform};

    void Listen() {
        display.RegisterNotifyEvent(this, [this](TDXDraw& d, TDXDrawNotifyType t) {
            log.push_back(std::to_string(t) + (d.Busy() ? "b" : ""));
        });
        display.OnInitialize = [this] { log.push_back("OnInitialize"); };
        display.OnFinalize = [this] { log.push_back("OnFinalize"); };
    }
};

TEST_F(DisplayDXDrawTest, InitializeAndFinalizeTellListenersInOrder) {
    Listen();
    display.Options.Include(doFullScreen);
    display.Initialize();
    EXPECT_TRUE(platform.lastFullScreen);
    EXPECT_TRUE(display.NowOptions().Contains(doFullScreen));
    EXPECT_EQ(log, (std::vector<std::string>{"1b", "7", "2", "OnInitialize", "3", "6b"}));
    ASSERT_NE(display.Surface(), nullptr);
    EXPECT_EQ(display.Surface()->Width(), 800);
    EXPECT_EQ(display.Surface()->Height(), 600);
    log.clear();
    display.Finalize();
    EXPECT_EQ(log, (std::vector<std::string>{"5b", "OnFinalize", "4b"}));
    EXPECT_FALSE(display.Initialized());
    EXPECT_EQ(display.Surface(), nullptr);
    EXPECT_EQ(platform.closeCount, 1);
    // Requested and effective options are separate: leaving full screen can
    // ask what is in effect.
    display.Options.Exclude(doFullScreen);
    EXPECT_TRUE(display.NowOptions().Contains(doFullScreen));
    display.UnRegisterNotifyEvent(this);
}

TEST_F(DisplayDXDrawTest, ModeThatCannotBeSetRaisesAndLeavesNothingInitialised) {
    platform.displayOpens = false;
    try {
        display.Initialize();
        FAIL() << "no error";
    } catch (const EDirectDrawError& e) {
        EXPECT_STREQ(e.what(), "Display mode cannot be changed (800x600 16bit)");
    }
    EXPECT_FALSE(display.Initialized());
    EXPECT_FALSE(display.Busy());
    EXPECT_FALSE(display.CanDraw());
}

TEST_F(DisplayDXDrawTest, FlipPresentsOnlyWhileTheWindowIsActive) {
    display.Flip();
    EXPECT_EQ(platform.presentCount, 0);
    display.Initialize();
    display.Surface()->SetPixel(5, 7, 0xABCD);
    display.Flip();
    ASSERT_EQ(platform.presentCount, 1);
    EXPECT_EQ(platform.lastFrame[7 * 800 + 5], 0xABCD);
    EXPECT_EQ(platform.passedFrames, 0);
    // An inactive window shows nothing, but the frame still passes at the
    // display's pace instead of the loop spinning.
    platform.windowActive = false;
    display.Flip();
    EXPECT_EQ(platform.presentCount, 1);
    EXPECT_EQ(platform.passedFrames, 1);
}

TEST_F(DisplayDXDrawTest, LostDisplayRemakesEveryImageWhenItComesBack) {
    TDXImageList list(&display);
    auto& archived = list.Items().Add();
    archived.SetPicture(testing::FlatPicture(4, 4, 0xFF0000));
    display.Initialize();
    // An image added at run time, after the display is up.
    auto& added = list.Items().Add();
    added.SetPicture(testing::FlatPicture(2, 2, 0x00FF00));
    added.Restore();
    ASSERT_EQ(archived.PatternCount(), 1);
    ASSERT_EQ(added.PatternCount(), 1);

    Listen();
    platform.displayLost = true;
    EXPECT_FALSE(display.CanDraw());
    EXPECT_TRUE(log.empty());
    // Simulate the loss of the surfaces' contents.
    archived.PatternSurface(0)->Fill(0);
    added.PatternSurface(0)->Fill(0);
    platform.displayLost = false;
    EXPECT_TRUE(display.CanDraw());
    EXPECT_EQ(log, (std::vector<std::string>{"6b"}));
    EXPECT_EQ(archived.PatternSurface(0)->Pixel(1, 1), 0xF800);
    EXPECT_EQ(added.PatternSurface(0)->Pixel(1, 1), 0x07E0);
    EXPECT_EQ(list.Items().Count(), 2);
    log.clear();
    EXPECT_TRUE(display.CanDraw());
    EXPECT_TRUE(log.empty());  // restored once only
    display.UnRegisterNotifyEvent(this);
}

TEST_F(DisplayDXDrawTest, ListenersMayOutliveOrPrecedeTheComponent) {
    auto owned = std::make_unique<TDXDraw>(platform);
    TDXImageList list(owned.get());
    TDXSpriteEngine engine(owned.get());
    owned->Initialize();
    EXPECT_EQ(engine.Engine().Surface(), owned->Surface());
    EXPECT_EQ(engine.Engine().Width, 800);
    owned.reset();  // tells them it is going
    EXPECT_EQ(list.DXDraw(), nullptr);
    EXPECT_EQ(engine.DXDraw(), nullptr);
    engine.Draw();  // nothing to draw on, no crash
}

TEST_F(DisplayDXDrawTest, CanvasDrawsTextWithTheFontAndKeepsItsSettings) {
    display.Initialize();
    TDirectDrawSurface& back = *display.Surface();
    auto& canvas = back.Canvas();
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Font.Name = "Arial";
    canvas.Font.Size = 12;
    canvas.Font.Color = 0xFFFFFF;
    // The fake font: 6 pixels per character at 12 points, 7 bold; 16 high.
    EXPECT_EQ(canvas.TextWidth("abc"), 18);
    canvas.Font.Bold = true;
    EXPECT_EQ(canvas.TextWidth("abc"), 21);
    canvas.Font.Bold = false;
    back.Fill(0x001F);
    canvas.TextOut(-2, 590, "ab");
    canvas.Release();
    EXPECT_EQ(back.Pixel(0, 590), 0xFFFF);
    EXPECT_EQ(back.Pixel(3, 590), 0x001F);  // the gap column of the first character
    EXPECT_EQ(back.Pixel(4, 599), 0xFFFF);
    EXPECT_EQ(back.Pixel(0, 589), 0x001F);
    EXPECT_EQ(back.Pixel(10, 590), 0x001F);
    // A solid brush fills the text's box first.
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.Color = 0x0000FF;  // red as a game colour
    canvas.TextOut(100, 100, "a");
    EXPECT_EQ(back.Pixel(105, 100), 0xF800);
    EXPECT_EQ(back.Pixel(104, 100), 0xFFFF);
    // Settings persist across uses; fonts are opened once per face.
    EXPECT_EQ(back.Canvas().Font.Size, 12);
    const int opened = platform.fontsOpened;
    canvas.TextWidth("x");
    EXPECT_EQ(platform.fontsOpened, opened);
    // An unknown face draws nothing.
    canvas.Font.Name = "NoSuchFace";
    EXPECT_EQ(canvas.TextWidth("abc"), 0);
}

}  // namespace
}  // namespace velmar
