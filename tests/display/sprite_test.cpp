/*
 * Exercises the sprite tree and its engine: draw order by Z and insertion, skipping of off-surface
 * or hidden sprites while the children of off-surface ones are still visited, deferred freeing
 * through the pending list, child-index errors, box and pixel hit tests, frame animation and
 * wrapping. A plain fixture builds an engine over a bare 100x80 surface with LoggingSprite
 * children. Each Render, Advance and HandleHit call is recorded in one shared log, so the order of
 * calls can be compared directly. A second fixture puts image sprites on a full display with an
 * image list to check pattern sheets, pixel-exact overlap and a tiled background. It also checks
 * how the engine drops and regains its surface as the display is finalized and initialized.
 */
#include "display/Sprite.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "display/DXDraw.h"
#include "display/DisplayErrors.h"
#include "display/DisplayFixtures.h"
#include "display/ImageList.h"
#include "support/FakePlatform.h"

namespace velmar {
namespace {

// Records its renders and advances into a shared log.
class LoggingSprite : public TSprite {
public:
    LoggingSprite(TSprite* parent, std::string name, std::vector<std::string>& log)
        : TSprite(parent), name_(std::move(name)), log_(log) {
        // A 10x10 box at the origin, so freshly made sprites all overlap one another.
        Width = Height = 10;
    }
    void Render() override { log_.push_back(name_); }
    void Advance(int32_t) override { log_.push_back("move " + name_); }
    void HandleHit(TSprite*, bool&) override { log_.push_back("hit " + name_); }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

struct DisplaySpriteTest : ::testing::Test {
    std::vector<std::string> log;
    TDirectDrawSurface surface;
    TSpriteEngine engine;
    DisplaySpriteTest() {
        surface.SetSize(100, 80);
        engine.SetSurface(&surface);
    }
    // Sprites are made with new and given their parent; they are reached through the engine
    // afterwards and deleted directly only where deletion is what is checked.
    LoggingSprite* Make(TSprite* parent, const char* name) { return new LoggingSprite(parent, name, log); }
};

TEST(DisplaySpriteMath, FloatModAndPositiveMod) {
    // Results land in [0, m): -0.5 mod 2 is 1.5, and an exact multiple such as 30 gives 0.
    EXPECT_DOUBLE_EQ(FloatMod(-0.5, 2), 1.5);
    EXPECT_DOUBLE_EQ(FloatMod(4.0, 30), 4.0);
    EXPECT_DOUBLE_EQ(FloatMod(30.0, 30), 0.0);
    EXPECT_DOUBLE_EQ(FloatMod(61.25, 30), 1.25);
    EXPECT_EQ(PositiveMod(-3, 5), 2);
    EXPECT_EQ(PositiveMod(7, 5), 2);
    EXPECT_EQ(PositiveMod(-5, 5), 0);
}

TEST_F(DisplaySpriteTest, EqualZDrawsNewestUnderneathAndSetZReinserts) {
    auto* a = Make(&engine, "a");
    auto* b = Make(&engine, "b");
    auto* c = Make(&engine, "c");
    EXPECT_EQ(engine.SpriteCount, 3);
    EXPECT_EQ(a->Root(), &engine);
    engine.Draw();
    // With equal Z the newest sprite is rendered first, so it ends up underneath: c, then b, then
    // a on top.
    EXPECT_EQ(log, (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(engine.DrawnCount, 3);
    log.clear();
    // Raising b's Z moves it to the end of the draw order, on top of the others.
    b->SetZ(1);
    engine.Draw();
    EXPECT_EQ(log, (std::vector<std::string>{"c", "a", "b"}));
    log.clear();
    b->SetZ(1);  // unchanged: keeps its place
    a->SetZ(1);  // equal to b's: goes underneath b
    engine.Draw();
    EXPECT_EQ(log, (std::vector<std::string>{"c", "a", "b"}));
    (void)c;
}

TEST_F(DisplaySpriteTest, OffSurfaceSpritesAreSkippedButTheirChildrenVisited) {
    auto* parent = Make(&engine, "parent");
    parent->X = -50;  // bounds (-50,0)-(-40,10): off the surface
    auto* child = Make(parent, "child");
    child->X = 55;  // absolute 5: on the surface
    EXPECT_EQ(child->AbsX(), 5);
    auto* hidden = Make(&engine, "hidden");
    // CanDraw false skips the sprite and everything under it, unlike the off-surface parent, whose
    // child is still drawn.
    hidden->CanDraw = false;
    Make(hidden, "under hidden");
    engine.Draw();
    EXPECT_EQ(log, (std::vector<std::string>{"child"}));
    EXPECT_EQ(engine.DrawnCount, 1);
    log.clear();
    hidden->CanMove = false;
    // hidden now has CanMove false too, so neither it nor its child advances; parent and child
    // move in tree order even though the parent is off the surface.
    engine.MoveAll(16);
    EXPECT_EQ(log, (std::vector<std::string>{"move parent", "move child"}));
}

TEST_F(DisplaySpriteTest, MarkingIsDeferredAndListedOnce) {
    auto* a = Make(&engine, "a");
    auto* b = Make(&engine, "b");
    a->MarkFree();
    // A second MarkFree is ignored, so the pending list keeps a single entry.
    a->MarkFree();
    EXPECT_EQ(engine.PendingList().size(), 1u);
    EXPECT_TRUE(a->PendingFree());
    engine.Draw();  // still drawn until FreeMarked
    EXPECT_EQ(engine.DrawnCount, 2);
    EXPECT_EQ(a->CheckHits(), 0);  // a marked sprite checks nothing
    engine.FreeMarked();
    EXPECT_EQ(engine.SpriteCount, 1);
    // Only b remains, now at index 0.
    EXPECT_EQ(engine.ChildCount(), 1);
    EXPECT_EQ(engine.Child(0), b);
    EXPECT_TRUE(engine.PendingList().empty());
    engine.MarkFree();  // the engine has no root: never marked
    EXPECT_TRUE(engine.PendingList().empty());
}

TEST_F(DisplaySpriteTest, DestroyingAParentTakesMarkedChildrenOffThePendingList) {
    auto* parent = Make(&engine, "parent");
    auto* child = Make(parent, "child");
    // The whole chain is marked from the bottom up, child before parent.
    Make(child, "grandchild")->MarkFree();
    child->MarkFree();
    parent->MarkFree();
    EXPECT_EQ(engine.SpriteCount, 3);
    delete parent;  // destroyed directly, not through FreeMarked
    // Deleting the parent also destroys child and grandchild and drops all three from the pending
    // list, so the later FreeMarked finds nothing to free.
    EXPECT_TRUE(engine.PendingList().empty());
    EXPECT_EQ(engine.SpriteCount, 0);
    EXPECT_EQ(engine.ChildCount(), 0);
    engine.FreeMarked();
    // Marked the other way round: the parent goes last and takes the rest.
    auto* p2 = Make(&engine, "p2");
    Make(p2, "c2")->MarkFree();
    p2->MarkFree();
    engine.FreeMarked();
    EXPECT_EQ(engine.SpriteCount, 0);
}

TEST_F(DisplaySpriteTest, ChildIndexErrors) {
    try {
        engine.Child(0);
        FAIL();
    } catch (const ESpriteError& e) {
        // The index in the message is the one asked for.
        EXPECT_STREQ(e.what(), "Index of the list exceeds the range. (0)");
    }
    Make(&engine, "a");
    // Past the end of a non-empty list the failure is caught as std::out_of_range.
    EXPECT_THROW(engine.Child(1), std::out_of_range);
    engine.FreeChildren();
    EXPECT_EQ(engine.ChildCount(), 0);
    // After FreeChildren the list is empty again, and index 0 gives ESpriteError as before.
    EXPECT_THROW(engine.Child(0), ESpriteError);
}

TEST_F(DisplaySpriteTest, CheckHitsCountsOverlapsAndStopsOnMarking) {
    auto* subject = Make(&engine, "subject");
    auto* near = Make(&engine, "near");
    near->X = 5;
    auto* far = Make(&engine, "far");
    far->X = 50;
    auto* nested = Make(near, "nested");  // absolute 5 + 3
    nested->X = 3;
    auto* ghost = Make(&engine, "ghost");
    ghost->CanCollide = false;
    Make(ghost, "under ghost");  // skipped with its parent
    // subject spans 0..10, so near (5..15) and nested (8..18) count and far at 50 does not. ghost
    // overlaps too but is left out along with its child, because its CanCollide is false.
    EXPECT_EQ(subject->CheckHits(), 2);
    EXPECT_EQ(engine.HitCount, 2);
    EXPECT_EQ(engine.HitSubject, subject);
    // HandleHit runs on the asking sprite once per hit, not on the sprites it touches.
    EXPECT_EQ(log, (std::vector<std::string>{"hit subject", "hit subject"}));
    // A zero-size rectangle touches only what strictly contains its point.
    auto* probe = Make(&engine, "probe");
    probe->Width = probe->Height = 0;
    probe->X = 10;
    probe->Y = 5;
    EXPECT_EQ(probe->CheckHits(), 2);  // near (5..15) and nested (8..18); subject ends at 10
    (void)far;
}

TEST_F(DisplaySpriteTest, AnimationStopsOnTheLastFrameOrLoops) {
    auto* s = new TImageSprite(&engine);
    s->FrameCount = 30;
    s->FrameSpeed = 0.04;
    s->FrameLoop = true;
    s->Advance(100);
    // At 0.04 frames per unit, 100 gives position 4; another 650 adds 26, reaching 30, which wraps
    // to frame 0.
    EXPECT_EQ(s->CurrentFrame(), 4);
    s->Advance(650);
    EXPECT_EQ(s->CurrentFrame(), 0);
    s->FrameStart = 3;
    // FrameStart offsets the shown frame: position 0 plus start 3.
    EXPECT_EQ(s->CurrentFrame(), 3);
    s->FrameLoop = false;
    s->FramePos = 0;
    s->FrameStart = 0;
    s->Advance(10000);
    // With looping off, 10000 x 0.04 = 400 is held at the last frame, 29, and the speed is set to
    // 0 so the animation stops.
    EXPECT_EQ(s->CurrentFrame(), 29);
    EXPECT_EQ(s->FrameSpeed, 0);
    s->FrameCount = 0;
    s->FrameSpeed = 1;
    s->Advance(5);
    // With no frames the position stays 0 and the speed is cleared.
    EXPECT_EQ(s->FramePos, 0);
    EXPECT_EQ(s->FrameSpeed, 0);
    s->FrameCount = 5;
    s->FrameSpeed = -1;
    s->Advance(3);
    // A negative speed with looping off does not take the position below 0.
    EXPECT_EQ(s->FramePos, 0);
}

TEST_F(DisplaySpriteTest, WrappedBoundsComeBackFromTheOtherSide) {
    auto* s = new TImageSprite(&engine);
    s->Width = 10;
    s->Height = 10;
    s->Wrap = true;
    struct {
        double x;
        int left;
    } cases[] = {{5, 5}, {-5, -5}, {-15, 95}, {101, -9}, {110, 0}, {215, -5}};
    for (const auto& c : cases) {
        s->X = c.x;
        EXPECT_EQ(s->GetBounds().Left, c.left) << c.x;
    }
}

struct DisplaySpriteImageTest : ::testing::Test {
    testing::FakePlatform platform;
    TDXDraw display{platform};
    TDXImageList list{&display};
    TDXSpriteEngine engine{&display};
    // Initialize runs after the list and engine are built; EngineFollowsTheDisplay shows the
    // engine taking the display's surface when it does.
    DisplaySpriteImageTest() { display.Initialize(); }
    TSpriteEngine& root() { return engine.Engine(); }
};

TEST_F(DisplaySpriteImageTest, ImageSpritesDrawTheirPatternCentred) {
    auto& item = list.Items().Add();
    PictureData sheet = testing::FlatPicture(8, 4, 0xFF0000);
    for (int y = 0; y < 4; ++y)
        for (int x = 4; x < 8; ++x) sheet.At(x, y) = 0x00FF00;
    item.SetPicture(sheet);
    // Pattern width 4 splits the 8x4 sheet into two 4x4 patterns, the second one green.
    item.SetPatternWidth(4);
    item.Restore();
    auto* s = new TImageSprite(&root());
    s->Picture = &item;
    s->Width = 8;
    s->Height = 6;
    s->X = 10;
    s->Y = 20;
    s->FrameStart = 1;
    // The 4x4 pattern is centred in the 8x6 box at (10, 20) with offset ((8-4)/2, (6-4)/2) = (2,
    // 1), so the rectangle keeps the box's size and starts at (12, 21).
    EXPECT_EQ(s->DrawRect(), (TRect{12, 21, 20, 27}));  // the box moved, not resized
    display.Surface()->Fill(0);
    engine.Draw();
    // 0x07E0 is pure green in RGB565.
    EXPECT_EQ(display.Surface()->Pixel(12, 21), 0x07E0);
    EXPECT_EQ(display.Surface()->Pixel(11, 21), 0);
    EXPECT_EQ(root().DrawnCount, 1);
    // A frame beyond the patterns draws nothing.
    s->FrameStart = 2;
    display.Surface()->Fill(0);
    engine.Draw();
    EXPECT_EQ(display.Surface()->Pixel(12, 21), 0);
}

TEST_F(DisplaySpriteImageTest, PixelHitComparesOpaquePixelsOnly) {
    // A ring: opaque border, transparent (black) middle; and a 2x2 dot.
    auto& ring = list.Items().Add();
    PictureData r = testing::FlatPicture(10, 10, 0xFFFFFF);
    for (int y = 2; y < 8; ++y)
        for (int x = 2; x < 8; ++x) r.At(x, y) = 0;
    ring.SetPicture(r);
    ring.Restore();
    auto& dot = list.Items().Add();
    PictureData d = testing::FlatPicture(8, 4, 0);  // two patterns: opaque dot, empty
    d.At(0, 0) = d.At(1, 0) = d.At(0, 1) = d.At(1, 1) = 0xFF0000;
    dot.SetPicture(d);
    dot.SetPatternWidth(4);
    dot.Restore();

    auto* a = new TImageSprite(&root());
    a->Picture = &ring;
    a->Width = a->Height = 10;
    a->PixelHit = true;
    auto* b = new TImageSprite(&root());
    b->Picture = &dot;
    b->Width = b->Height = 4;
    struct {
        int x, y, frame;
        bool hit;
    } cases[] = {{4, 4, 0, false}, {1, 4, 0, true},  {7, 7, 0, true},   {8, 8, 0, true},   {9, 9, 0, true},
                 {3, 3, 0, false}, {1, 4, 1, false}, {-1, -1, 0, true}, {-2, -2, 0, false}};
    for (const auto& c : cases) {
        b->X = c.x;
        b->Y = c.y;
        b->FrameStart = c.frame;
        EXPECT_EQ(a->HitTest(b), c.hit) << c.x << "," << c.y << " frame " << c.frame;
        EXPECT_EQ(PixelOverlap(*a, *b), c.hit) << c.x << "," << c.y;
    }
    // Only the asking sprite's flag counts; locks are always released.
    b->X = b->Y = 4;
    // b has no PixelHit, so its test is box against box and reports a hit over the ring's hole.
    EXPECT_TRUE(b->HitTest(a));
    TSurfaceLockInfo info;
    // Locking and unlocking succeeds here, so none of the checks above left the pattern locked.
    EXPECT_TRUE(ring.PatternSurface(0)->Lock(info));
    ring.PatternSurface(0)->Unlock();
    // A held lock makes the pixel test answer no.
    ASSERT_TRUE(ring.PatternSurface(0)->Lock(info));
    b->X = b->Y = 1;
    // (1, 1) overlaps the ring's border, so only the held lock makes the answer no.
    EXPECT_FALSE(PixelOverlap(*a, *b));
    ring.PatternSurface(0)->Unlock();
}

TEST_F(DisplaySpriteImageTest, PixelHitMeasuresPatternsOffTheSheetsCorner) {
    // A sheet of three 4x4 patterns: 0 empty, 1 opaque, 2 opaque only in its
    // rightmost column. The asking sprite shows pattern 1, the other pattern 2.
    auto& sheet = list.Items().Add();
    PictureData p = testing::FlatPicture(12, 4, 0);
    for (int y = 0; y < 4; ++y) {
        for (int x = 4; x < 8; ++x) p.At(x, y) = 0xFFFFFF;
        p.At(11, y) = 0xFF0000;
    }
    sheet.SetPicture(p);
    sheet.SetPatternWidth(4);
    sheet.Restore();
    ASSERT_EQ(sheet.PatternCount(), 3);
    auto* a = new TImageSprite(&root());
    a->Picture = &sheet;
    a->Width = a->Height = 4;
    a->FrameStart = 1;
    a->PixelHit = true;
    auto* b = new TImageSprite(&root());
    b->Picture = &sheet;
    b->Width = b->Height = 4;
    b->FrameStart = 2;
    struct {
        int x;
        bool hit;
    } cases[] = {{-4, false}, {-3, true}, {0, true}, {1, false}, {4, false}};
    for (const auto& c : cases) {
        b->X = c.x;
        EXPECT_EQ(PixelOverlap(*a, *b), c.hit) << "other at x " << c.x;
    }
}

TEST_F(DisplaySpriteImageTest, WrappedBackgroundTilesTheWholeSurface) {
    auto& tile = list.Items().Add();
    PictureData t = testing::FlatPicture(64, 48, 0x0000FF);
    t.At(0, 0) = 0xFF0000;
    tile.SetPicture(t);
    tile.Restore();
    auto* bg = new TBackgroundSprite(&root());
    EXPECT_FALSE(bg->CanCollide);
    bg->SetMapSize(1, 1);
    EXPECT_EQ(bg->CellAt(0, 0), 0);
    // Cells outside the map report -1.
    EXPECT_EQ(bg->CellAt(1, 0), -1);
    bg->Picture = &tile;
    bg->Wrap = true;
    bg->SetZ(-2);
    // With the map wrapping, tiles repeat every 64x48 from the scroll offset, so the red corner
    // pixel shows at (54 + 64i, 5 + 48j).
    bg->X = -10;  // scrolled: tile corners at x = 54 + 64k
    bg->Y = 5;
    display.Surface()->Fill(0);
    engine.Draw();
    TDirectDrawSurface& s = *display.Surface();
    // Every pixel of the 800x600 surface is covered, including the strips left of x = 54 and above
    // y = 5.
    for (int i = 0; i < 800 * 600; ++i) ASSERT_NE(s.Pixels()[i], 0) << i;
    EXPECT_EQ(s.Pixel(54, 5), 0xF800);
    // (758, 581) is the last tile corner on the surface, so the tiling reaches the far side.
    EXPECT_EQ(s.Pixel(54 + 64 * 11, 5 + 48 * 12), 0xF800);
    EXPECT_EQ(s.Pixel(55, 5), 0x001F);
    // A zero in either dimension leaves an empty 0x0 map.
    bg->SetMapSize(0, 5);
    EXPECT_EQ(bg->MapWidth(), 0);
    EXPECT_EQ(bg->MapHeight(), 0);
}

TEST_F(DisplaySpriteImageTest, EngineFollowsTheDisplay) {
    EXPECT_EQ(root().Surface(), display.Surface());
    display.Finalize();
    EXPECT_EQ(root().Surface(), nullptr);
    EXPECT_EQ(root().SurfaceRect(), (TRect{0, 0, 800, 600}));  // kept
    new TSprite(&root());
    engine.Move(5);  // moving works without a surface
    engine.Draw();   // drawing waits for the display
    EXPECT_EQ(root().DrawnCount, 0);
    display.Initialize();
    EXPECT_EQ(root().Surface(), display.Surface());
}

}  // namespace
}  // namespace velmar
