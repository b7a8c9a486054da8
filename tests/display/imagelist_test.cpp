#include "display/ImageList.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "display/Color565.h"
#include "display/DXDraw.h"
#include "display/DisplayErrors.h"
#include "display/DisplayFixtures.h"
#include "display/NameHash.h"
#include "support/FakePlatform.h"

namespace velmar {
namespace {

struct DisplayImageListTest : ::testing::Test {
    testing::FakePlatform platform;
    TDXDraw display{platform};
    TDXImageList list{&display};
    DisplayImageListTest() { display.Initialize(); }
};

TEST_F(DisplayImageListTest, DefaultsOfAnAddedImage) {
    auto& item = list.Items().Add();
    EXPECT_EQ(item.Index(), 0);
    EXPECT_EQ(item.Name(), "");
    EXPECT_EQ(item.PatternWidth(), 0);
    EXPECT_EQ(item.SkipHeight(), 0);
    EXPECT_TRUE(item.Transparent());
    EXPECT_EQ(item.TransparentColor(), 0u);
    EXPECT_FALSE(item.SystemMemory());
    EXPECT_TRUE(item.Picture().Empty());
    item.Restore();  // nothing to make from an empty picture
    EXPECT_EQ(item.PatternCount(), 0);
    EXPECT_EQ(item.PatternRect(0), TRect{});
    EXPECT_EQ(item.PatternSurface(0), nullptr);
}

TEST_F(DisplayImageListTest, FindIgnoresCaseAndTheLastNamedWins) {
    auto& first = list.Items().Add();
    first.SetName("Mouse");
    auto& other = list.Items().Add();
    other.SetName("bexit");
    EXPECT_EQ(&list.Items().Find("MOUSE"), &first);
    EXPECT_EQ(&list.Items().Find("mouse"), &first);
    auto& second = list.Items().Add();
    second.SetName("mouse");
    EXPECT_EQ(&list.Items().Find("Mouse"), &second);
    // Naming the first one again puts it back at the head of the chain.
    first.SetName("MOUSE");
    EXPECT_EQ(&list.Items().Find("mouse"), &first);
    // Renamed away: no longer found under the old name.
    first.SetName("pointer");
    second.SetName("arrow");
    try {
        list.Items().Find("mouse");
        FAIL() << "found a renamed image";
    } catch (const ECollectionError& e) {
        EXPECT_STREQ(e.what(), "Image 'mouse' not found");
    }
    list.Items().Clear();
    EXPECT_EQ(list.Items().Count(), 0);
    EXPECT_EQ(list.Items().FindOrNull("bexit"), nullptr);
}

// Names that share a hash bucket: one-letter names all do, and so do names of
// one length with the same first and second-to-last letters.
TEST_F(DisplayImageListTest, NamesSharingABucketAreEachFoundByTheirOwnName) {
    const std::vector<std::string> names{"a", "B", "mouse", "MOOSE", "muse", "mass"};
    std::vector<TPictureCollectionItem*> items;
    for (const std::string& name : names) {
        items.push_back(&list.Items().Add());
        items.back()->SetName(name);
    }
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(list.Items().FindOrNull(names[i]), items[i]) << names[i];
        EXPECT_EQ(list.Items().FindOrNull(LowerName(names[i])), items[i]) << names[i];
    }
    for (const char* missing : {"c", "morse", "mist", "mous"})
        EXPECT_EQ(list.Items().FindOrNull(missing), nullptr) << missing;
    // Renaming one leaves its neighbours in the bucket where they were.
    items[2]->SetName("pointer");
    EXPECT_EQ(list.Items().FindOrNull("mouse"), nullptr);
    EXPECT_EQ(list.Items().FindOrNull("pointer"), items[2]);
    EXPECT_EQ(list.Items().FindOrNull("moose"), items[3]);
    EXPECT_EQ(list.Items().FindOrNull("b"), items[1]);
}

TEST_F(DisplayImageListTest, PatternsCountRowByRowWithSkips) {
    struct Case {
        const char* what;
        int picW, picH, pw, ph, sw, sh;
        int count;
        int probe;
        TRect rect;
    } cases[] = {
        {"no pattern size: the whole picture", 30, 20, 0, 0, 0, 0, 1, 0, {0, 0, 30, 20}},
        {"pattern equal to the picture", 30, 20, 30, 20, 0, 0, 1, 0, {0, 0, 30, 20}},
        {"23-frame sheet in one row", 23 * 48, 48, 48, 0, 0, 0, 23, 22, {22 * 48, 0, 23 * 48, 48}},
        {"grid, second row", 40, 30, 10, 10, 0, 0, 12, 5, {10, 10, 20, 20}},
        {"skips between cells", 32, 22, 10, 10, 1, 2, 6, 4, {11, 12, 21, 22}},
        {"the last skip may fall outside", 32, 20, 10, 10, 1, 0, 6, 5, {22, 10, 32, 20}},
        {"a partial cell is no pattern", 25, 10, 10, 10, 0, 0, 2, 1, {10, 0, 20, 10}},
        {"pattern larger than the picture", 10, 10, 20, 20, 0, 0, 0, 0, {0, 0, 0, 0}},
        {"negative skip swallowing the cell", 10, 10, 5, 5, -5, 0, 0, 0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        auto& item = list.Items().Add();
        item.SetPicture(testing::FlatPicture(c.picW, c.picH, 0x808080));
        item.SetPatternWidth(c.pw);
        item.SetPatternHeight(c.ph);
        item.SetSkipWidth(c.sw);
        item.SetSkipHeight(c.sh);
        item.Restore();
        EXPECT_EQ(item.PatternCount(), c.count) << c.what;
        EXPECT_EQ(item.PatternRect(c.probe), c.rect) << c.what;
        EXPECT_EQ(item.PatternRect(c.count), TRect{}) << c.what;
        EXPECT_EQ(item.PatternRect(-1), TRect{}) << c.what;
        EXPECT_EQ(item.Width(), c.pw > 0 ? c.pw : c.picW) << c.what;
        EXPECT_EQ(item.Height(), c.ph > 0 ? c.ph : c.picH) << c.what;
    }
}

TEST_F(DisplayImageListTest, DrawShowsThePatternAndKeysBlackByDefault) {
    // A two-pattern sheet: left cell red with a black corner, right cell green.
    PictureData sheet = testing::FlatPicture(4, 2, 0xFF0000);
    sheet.At(0, 0) = 0;
    for (int y = 0; y < 2; ++y) sheet.At(2, y) = sheet.At(3, y) = 0x00FF00;
    auto& item = list.Items().Add();
    item.SetPicture(sheet);
    item.SetPatternWidth(2);
    item.Restore();
    TDirectDrawSurface dst;
    dst.SetSize(4, 4);
    dst.Fill(0x001F);
    item.Draw(dst, 1, 1, 0);
    EXPECT_EQ(dst.Pixel(1, 1), 0x001F);  // black is the key of a fresh image
    EXPECT_EQ(dst.Pixel(2, 1), 0xF800);
    item.Draw(dst, 0, 0, 1);
    EXPECT_EQ(dst.Pixel(0, 0), 0x07E0);
    // Out of range patterns and positions past the surface draw nothing.
    dst.Fill(0x001F);
    item.Draw(dst, 0, 0, 2);
    item.Draw(dst, 0, 0, -1);
    item.Draw(dst, 5, 0, 1);
    for (int i = 0; i < 16; ++i) ASSERT_EQ(dst.Pixels()[i], 0x001F);
    // A new transparent colour re-keys the made surface: now red is skipped.
    item.SetTransparentColor(0x0000FF);
    item.Draw(dst, 0, 0, 0);
    EXPECT_EQ(dst.Pixel(0, 0), 0x0000);
    EXPECT_EQ(dst.Pixel(1, 0), 0x001F);
    item.SetTransparent(false);
    item.Draw(dst, 0, 0, 0);
    EXPECT_EQ(dst.Pixel(1, 0), 0xF800);
}

TEST_F(DisplayImageListTest, BlendAtFullAlphaEqualsAScaledKeyedCopy) {
    auto& item = list.Items().Add();
    PictureData pic = testing::GradientPicture(6, 4);
    pic.At(2, 1) = 0;
    item.SetPicture(pic);
    item.Restore();
    TDirectDrawSurface copy, blend;
    copy.SetSize(10, 10);
    blend.SetSize(10, 10);
    copy.Fill(0x1111);
    blend.Fill(0x1111);
    item.Draw(copy, 3, 2, 0);
    item.DrawAlpha(blend, Bounds(3, 2, 6, 4), 0, 255);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(copy.Pixels()[i], blend.Pixels()[i]) << i;
    item.DrawAlpha(blend, Bounds(0, 0, 10, 10), 0, 0);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(copy.Pixels()[i], blend.Pixels()[i]) << i;
}

TEST_F(DisplayImageListTest, RestoreTakesASurfaceMadeFromThePictureAndRemakesAnyOther) {
    auto& item = list.Items().Add();
    const PictureData picture = testing::GradientPicture(6, 4);
    item.SetPicture(picture);
    item.SetTransparentColor(0x00FF00);
    item.SetSystemMemory(true);
    item.Restore();
    const TDirectDrawSurface* converted = item.PatternSurface(0);
    ASSERT_NE(converted, nullptr);
    const std::vector<uint16_t> expected(converted->Pixels(), converted->Pixels() + 24);

    // The same picture converted elsewhere is taken as it is.
    auto made = std::make_unique<TDirectDrawSurface>(&display);
    made->LoadFromPicture(picture);
    const TDirectDrawSurface* madePointer = made.get();
    item.Restore(std::move(made));
    ASSERT_EQ(item.PatternSurface(0), madePointer);
    EXPECT_EQ(item.PatternSurface(0)->TransparentColor(), ColorTo565(0x00FF00));
    EXPECT_TRUE(item.PatternSurface(0)->SystemMemory());

    // One of another size, or bound to no display, is dropped.
    for (TDXDraw* owner : {static_cast<TDXDraw*>(&display), static_cast<TDXDraw*>(nullptr)}) {
        auto wrong = std::make_unique<TDirectDrawSurface>(owner);
        wrong->LoadFromPicture(owner ? testing::GradientPicture(4, 6) : picture);
        const TDirectDrawSurface* wrongPointer = wrong.get();
        item.Restore(std::move(wrong));
        const TDirectDrawSurface* now = item.PatternSurface(0);
        ASSERT_NE(now, nullptr);
        EXPECT_NE(now, wrongPointer);
        ASSERT_EQ(now->Width(), 6);
        ASSERT_EQ(now->Height(), 4);
        EXPECT_EQ(std::vector<uint16_t>(now->Pixels(), now->Pixels() + 24), expected);
    }
}

TEST(DisplayImageListUnbound, ImagesWaitForTheDisplay) {
    testing::FakePlatform platform;
    TDXDraw display(platform);
    TDXImageList list(&display);
    auto& item = list.Items().Add();
    item.SetPicture(testing::FlatPicture(3, 3, 0xFFFFFF));
    item.Restore();
    EXPECT_FALSE(item.Initialized());
    EXPECT_EQ(item.PatternCount(), 0);
    EXPECT_THROW(list.Items().Initialize(), ECollectionError);
    display.Initialize();  // the restore at the end makes the surfaces
    EXPECT_TRUE(item.Initialized());
    EXPECT_EQ(item.PatternCount(), 1);
    display.Finalize();
    EXPECT_EQ(item.PatternCount(), 0);
    EXPECT_FALSE(item.Initialized());
}

}  // namespace
}  // namespace velmar

namespace velmar {
namespace {

SharpImagePtr TwinOf(int scale, int width, int height) {
    auto twin = std::make_shared<SharpImage>();
    twin->scale = scale;
    twin->width = width * scale;
    twin->height = height * scale;
    twin->pixels.assign(static_cast<size_t>(twin->width) * twin->height, 0xFF102030u);
    return twin;
}

// A twin must be its scale times the picture it stands for, and it goes with
// the picture: every surface made from the item gets it, and a surface whose
// pixels change loses it, since it would show the old picture.
TEST_F(DisplayImageListTest, SharpTwinsFollowTheirPicture) {
    auto& item = list.Items().Add();
    item.SetPicture(testing::FlatPicture(10, 6, 0x336699));
    EXPECT_FALSE(item.SetTwin(TwinOf(2, 10, 7)));  // wrong size
    EXPECT_FALSE(item.SetTwin(TwinOf(1, 10, 6)));  // not a multiple
    EXPECT_FALSE(item.SetTwin(TwinOf(MaxRenderScale + 1, 10, 6)));
    EXPECT_TRUE(item.SetTwin(TwinOf(3, 10, 6)));
    EXPECT_EQ(item.Twin(2), nullptr);
    item.Restore();
    auto* surface = item.PatternSurface(0);
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(surface->Twin(3), nullptr);
    EXPECT_EQ(surface->Twin(3)->width, 30);

    // One given after the surfaces were made reaches them too.
    EXPECT_TRUE(item.SetTwin(TwinOf(2, 10, 6)));
    EXPECT_NE(surface->Twin(2), nullptr);

    surface->FillRect({0, 0, 1, 1}, 0);
    EXPECT_EQ(surface->Twin(2), nullptr);
    EXPECT_EQ(surface->Twin(3), nullptr);
    EXPECT_NE(item.Twin(3), nullptr);  // the item still has it for the next surface
}

}  // namespace
}  // namespace velmar
