// resume.sav: a slot file followed by the block of the game in progress.
#include "records/ResumeFile.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>

#include "support/TestGame.h"
#include "ui/BackgroundWriter.h"

namespace velmar {
namespace {

// The slot fixture (tests/data/records/make_slot_fixture.py) with a block
// that agrees with it.
ResumedGame FixtureGame() {
    // The fixture slot file is read whole as raw bytes from the test data folder.
    std::ifstream file(std::string(VELMAR_TEST_DATA_DIR) + "/records/slot_3x3.sav", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ResumedGame game;
    game.Slot = DecodeSavedGame(bytes);
    game.PicturePath = game.Slot.PicturePath;
    // Arbitrary nonzero values for fields only the block carries; a background tile of 0 is
    // refused further down.
    game.BackgroundTile = 3;
    game.StageTrack = 5;
    // Fractions away from zero, so each place still truncates to its entry.
    auto between = [](int16_t v, double f) { return v < 0 ? v - f : v + f; };
    for (const SavedPiece& p : game.Slot.Pieces) {
        // An X of -12 becomes -12.75 and a Y of 345 becomes 345.25; truncating towards zero gives
        // each entry back. The decoder checks this, since a piece moved by 2 is refused below.
        game.Pieces.push_back({between(p.X, 0.75), between(p.Y, 0.25), p.Z});
        // TopZ ends at the highest piece height, or at its starting value if that is higher.
        game.TopZ = std::max<int32_t>(game.TopZ, p.Z);
    }
    // Each block knob centre differs from the slot edge's only above its low byte, and the decoder
    // accepts that, while adding 1 instead is refused below. Outward 1 and inset 4 are fixed test
    // values.
    for (const EdgeRecord& e : game.Slot.Edges) game.Cells.push_back({e.BottomEdge.KnobCentre + 0x100, 1, 4});
    return game;
}

TEST(ResumeFile, KeepsWhatASlotFileLeavesOutAndReadsAsASlotFile) {
    ResumedGame game = FixtureGame();
    // Three hundred p's push the path past 255 characters; the slot part keeps only the first 255,
    // while the block must return the whole path.
    game.PicturePath = "/home/player/" + std::string(300, 'p') + "/Sunset.jpg";  // longer than a slot keeps
    game.Slot.PicturePath = game.PicturePath.substr(0, 255);
    const std::vector<uint8_t> bytes = EncodeResumedGame(game);

    const ResumedGame back = DecodeResumedGame(bytes);
    EXPECT_EQ(back.PicturePath, game.PicturePath);
    EXPECT_EQ(back.BackgroundTile, 3);
    EXPECT_EQ(back.StageTrack, 5);
    EXPECT_EQ(back.TopZ, game.TopZ);
    ASSERT_EQ(back.Pieces.size(), 9u);
    EXPECT_EQ(back.Pieces[4].X, game.Pieces[4].X);
    EXPECT_EQ(back.Pieces[4].Y, game.Pieces[4].Y);
    ASSERT_EQ(back.Cells.size(), 9u);
    EXPECT_EQ(back.Cells[2].BottomKnobCentre, game.Cells[2].BottomKnobCentre);
    EXPECT_EQ(back.Cells[2].BottomOutward, 1);
    EXPECT_EQ(back.Cells[2].Inset, 4);
    // A slot reader sees the slot file it starts with.
    EXPECT_EQ(EncodeSavedGame(DecodeSavedGame(bytes)), EncodeSavedGame(game.Slot));
}

TEST(ResumeFile, RefusesABlockThatDoesNotHoldTogether) {
    const std::vector<uint8_t> good = EncodeResumedGame(FixtureGame());
    // blockAt is the size of the slot part for the fixture's picture path, which is where the
    // block begins.
    const size_t blockAt = SlotFileSize(FixtureGame().Slot.PicturePath.size(), 3);
    auto changed = [](const std::function<void(ResumedGame&)>& change) {
        ResumedGame game = FixtureGame();
        change(game);
        return EncodeResumedGame(game);  // with a check sum that fits
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"no block", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(blockAt))},
        {"one byte more",
         [&] {
             auto b = good;
             b.push_back(0);
             return b;
         }()},
        {"a byte of the block flipped",
         [&] {
             auto b = good;
             // One bit flipped 20 bytes into the block, with the check sum left as written.
             b[blockAt + 20] ^= 1;
             return b;
         }()},
        {"a byte of the slot part flipped",
         [&] {
             auto b = good;
             // One bit flipped 30 bytes into the file, inside the slot part.
             b[30] ^= 1;
             return b;
         }()},
        {"a piece elsewhere than its slot entry", changed([](ResumedGame& g) { g.Pieces[3].X += 2; })},
        {"a piece at a height of its own", changed([](ResumedGame& g) { g.Pieces[3].Z += 1; })},
        {"a place that is no number",
         changed([](ResumedGame& g) { g.Pieces[0].X = std::numeric_limits<double>::quiet_NaN(); })},
        {"a background tile 0", changed([](ResumedGame& g) { g.BackgroundTile = 0; })},
        {"a knob facing neither way", changed([](ResumedGame& g) { g.Cells[1].BottomOutward = 2; })},
        {"a knob centre the slot part denies", changed([](ResumedGame& g) { g.Cells[1].BottomKnobCentre += 1; })},
        {"another picture than the slot part's", changed([](ResumedGame& g) { g.PicturePath += "x"; })},
    };
    // Cuts every seventh length from the block's start up to one byte short of the full file.
    for (size_t n = blockAt; n < good.size(); n += 7)
        cases.push_back({"cut in the block", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n))});
    for (const Case& c : cases) EXPECT_THROW(DecodeResumedGame(c.bytes), SlotFileError) << c.what;
    // The unchanged encoding decodes, so each throw above comes from that case's one change.
    EXPECT_NO_THROW(DecodeResumedGame(good));
}

// Heights at the ends of their range (a crafted file: a game raises a piece
// by one a pick-up) come back in the same stacking order, with room for the
// next pick-up to raise a piece above them all. The slot part keeps the low
// 16 bits of each height, which every case agrees with.
TEST(ResumeFile, HeightsAtTheEndOfTheirRangeComeBackStackedInTheSameOrder) {
    // Each case sets the block's 32-bit heights, and the slot part gets only their low 16 bits.
    // For example, 65536 + 9 becomes 9, kMax becomes -1 and kMin becomes 0.
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        const char* what;
        int32_t topZ;
        std::vector<int32_t> z;  // the nine pieces' heights
    };
    const std::vector<Case> cases = {
        {"TopZ at the top", kMax, {1, 2, 3, 4, 300, 6, 7, 8, 9}},
        {"TopZ at the bottom", kMin, {1, 2, 3, 4, 300, 6, 7, 8, 9}},
        {"every piece near the top",
         kMax,
         {kMax - 8, kMax - 7, kMax - 6, kMax - 5, kMax, kMax - 3, kMax - 2, kMax - 1, kMax - 4}},
        {"pieces at both ends, two level", kMax, {kMin, kMax, 5, kMin, kMax - 1, 7, 0, -3, 65536 + 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResumedGame game = FixtureGame();
        game.TopZ = c.topZ;
        for (size_t i = 0; i < 9; ++i) {
            game.Pieces[i].Z = c.z[i];
            game.Slot.Pieces[i].Z = static_cast<int16_t>(c.z[i]);
        }
        const ResumedGame back = DecodeResumedGame(EncodeResumedGame(game));
        ASSERT_EQ(back.Pieces.size(), 9u);
        // TopZ must come back well below the int32_t limit, so extreme heights are renumbered
        // rather than kept. Adding one per pick-up then cannot overflow.
        EXPECT_LT(back.TopZ, kMax / 2) << "the next pick-up must not count past the largest int32_t";
        for (size_t i = 0; i < 9; ++i) {
            // Every piece sits at or below TopZ, and the slot part still holds the low 16 bits of
            // each returned height.
            EXPECT_LE(back.Pieces[i].Z, back.TopZ) << i;
            EXPECT_EQ(back.Slot.Pieces[i].Z, static_cast<int16_t>(back.Pieces[i].Z)) << i;
            for (size_t j = 0; j < 9; ++j) {
                // All 81 ordered pairs are compared, so both the stacking order and the ties, such
                // as the two kMin pieces, survive the renumbering.
                EXPECT_EQ(back.Pieces[i].Z < back.Pieces[j].Z, c.z[i] < c.z[j]) << i << " under " << j;
                EXPECT_EQ(back.Pieces[i].Z == back.Pieces[j].Z, c.z[i] == c.z[j]) << i << " level with " << j;
            }
        }
    }
    // A game as played keeps its heights exactly.
    const ResumedGame played = FixtureGame();
    // The fixture's heights are small, and they and TopZ come back exactly as they were.
    const ResumedGame back = DecodeResumedGame(EncodeResumedGame(played));
    EXPECT_EQ(back.TopZ, played.TopZ);
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(back.Pieces[i].Z, played.Pieces[i].Z);
}

TEST(BackgroundWriter, WritesInOrderKeepsTheLastVersionAndReportsFailures) {
    testing::TempDir dir;
    const std::string a = dir.Str() + "a.bin", b = dir.Str() + "b.bin";
    {
        BackgroundWriter writer;
        // Fifty writes to the same file; only the last version may be on disk once Flush returns.
        for (int i = 0; i < 50; ++i) writer.Write(a, "version " + std::to_string(i));
        writer.Write(b, "kept");
        // A write followed by a remove of b must leave no b, so the two jobs run in the order they
        // were given.
        writer.Remove(b);
        // The folder does not exist, so this write fails, and the failure is reported rather than
        // thrown.
        writer.Write(dir.Str() + "no such folder/c.bin", "lost");
        writer.Flush();
        std::ifstream in(a);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "version 49");
        EXPECT_FALSE(std::filesystem::exists(b));
        // TakeFailures hands over the one failure, whose text names the path, and empties the
        // list: the second call below returns nothing.
        const auto failures = writer.TakeFailures();
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_NE(failures[0].find("no such folder"), std::string::npos);
        EXPECT_TRUE(writer.TakeFailures().empty());
        // Queued just before the writer is destroyed at the closing brace; the file read below
        // shows it was still written.
        writer.Write(b, "given before the end");
    }
    // Jobs given before the writer goes are done, not dropped.
    std::ifstream in(b);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "given before the end");
    // No temporary files may be left in the folder once the writer is gone.
    EXPECT_TRUE(testing::TemporaryFilesIn(dir.Path()).empty());
}

}  // namespace
}  // namespace velmar
