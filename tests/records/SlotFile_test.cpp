/*
 * Tests reading and writing of save-slot files. DecodeSavedGame and EncodeSavedGame are run
 * against a 3x3 fixture, and further tests cover the size rule, what damaged or cut input throws,
 * trailing bytes, slot file names and writing to disk through WriteSlotFile and ReadSlotFile. The
 * last test covers how ResolveBottomKnobCentre rebuilds a knob centre when the file keeps only its
 * low byte. The offsets used here follow one layout: a 4-byte magic, a length-prefixed path, the
 * grid code, a 2-byte picture index and a 4-byte time. After these come 33 bytes per edge record,
 * 400 bytes of join flags and 7 bytes per piece.
 */
#include "records/SlotFile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

#include "support/TestGame.h"

namespace velmar {
namespace {

// Reads the whole fixture as bytes. If the file cannot be opened, the vector comes back empty.
std::vector<uint8_t> ReadFixture() {
    std::ifstream file(std::string(VELMAR_TEST_DATA_DIR) + "/records/slot_3x3.sav", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The fixture's pattern (tests/data/records/make_slot_fixture.py).
TEST(RecordsSlotFile, ReadsEveryFieldOfTheFixture) {
    const auto bytes = ReadFixture();
    // 789 = 4 + 1 + 17 path bytes + 1 + 2 + 4 + 9 × 33 + 400 + 9 × 7 for the 3x3 grid.
    ASSERT_EQ(bytes.size(), 789u);
    const SavedGame game = DecodeSavedGame(bytes);
    EXPECT_EQ(game.PicturePath, "Images/Sunset.jpg");
    EXPECT_EQ(game.GridSizeCode, 1);
    EXPECT_EQ(game.PictureIndex, 2);
    EXPECT_EQ(game.PlayTimeMs, 123456u);
    ASSERT_EQ(game.Edges.size(), 9u);
    for (int k = 0; k < 9; ++k) {
        const EdgeRecord& e = game.Edges[static_cast<size_t>(k)];
        EXPECT_EQ(e.RightEdge.KnobWidth, 10 + k);
        EXPECT_EQ(e.RightEdge.KnobHeight, 20 + k);
        EXPECT_EQ(e.RightEdge.NeckWidth, 30 + k);
        // Cell 8's right knob centre is -5, so the right-edge centre must be read as signed.
        EXPECT_EQ(e.RightEdge.KnobCentre, k == 8 ? -5 : 40 + k);
        EXPECT_EQ(e.RightEdge.Outward, k % 2);
        EXPECT_EQ(e.BottomEdge.KnobWidth, 50 + k);
        EXPECT_EQ(e.BottomEdge.KnobHeight, 60 + k);
        EXPECT_EQ(e.BottomEdge.NeckWidth, 70 + k);
        // Only the low byte of the bottom centre is expected, since the file keeps one byte of it.
        EXPECT_EQ(e.BottomEdge.KnobCentre, (200 + k) & 0xFF);
    }
    // The join flags fill a 10 by 10 table whatever the grid size. Each flag follows a different
    // bit pattern of the cell number i, so a swapped flag shows.
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) {
            const int i = r * 10 + c;
            const JoinFlagSet& f = game.JoinFlags[static_cast<size_t>(r)][static_cast<size_t>(c)];
            EXPECT_EQ(f.JoinedRight, i % 2);
            EXPECT_EQ(f.JoinedLeft, (i / 2) % 2);
            EXPECT_EQ(f.JoinedAbove, (i / 3) % 2);
            EXPECT_EQ(f.JoinedBelow, (i / 5) % 2);
        }
    ASSERT_EQ(game.Pieces.size(), 9u);
    for (int k = 0; k < 9; ++k) {
        const SavedPiece& p = game.Pieces[static_cast<size_t>(k)];
        EXPECT_EQ(p.X, -3 + 90 * k);
        EXPECT_EQ(p.Y, 500 + k);
        // Piece 4's Z of 300 does not fit in one byte, so a short read of Z would fail here.
        EXPECT_EQ(p.Z, k == 4 ? 300 : k + 1);
        EXPECT_EQ(p.Rotation, k % 4);
    }
}

TEST(RecordsSlotFile, WritesTheFixtureBackByteForByte) {
    const auto bytes = ReadFixture();
    // Decoding and then encoding must give back every byte, so no field can be dropped or
    // reordered.
    EXPECT_EQ(EncodeSavedGame(DecodeSavedGame(bytes)), bytes);
}

TEST(RecordsSlotFile, SizesFollowTheGridAndThePath) {
    SavedGame game;
    game.PicturePath = std::string(300, 'p');  // cut to a short string
    for (int code : {1, 6}) {
        // n is the side of the grid: code 1 gives 3x3 and code 6 gives 8x8.
        const int n = code + 2;
        game.GridSizeCode = static_cast<uint8_t>(code);
        game.Edges.assign(static_cast<size_t>(n * n), EdgeRecord{});
        game.Pieces.assign(static_cast<size_t>(n * n), SavedPiece{});
        // Worked: for code 1, 4 + 1 + 255 + 1 + 2 + 4 + 9 × 33 + 400 + 9 × 7 = 1027 bytes. For
        // code 6 the edges take 64 × 33 = 2112 and the pieces take 64 × 7 = 448.
        const size_t expected =
            code == 1 ? 4 + 1 + 255 + 1 + 2 + 4 + 297 + 400 + 63 : 4 + 1 + 255 + 1 + 2 + 4 + 2112 + 400 + 448;
        EXPECT_EQ(SlotFileSize(game.PicturePath.size(), n), expected);
        const auto bytes = EncodeSavedGame(game);
        EXPECT_EQ(bytes.size(), expected);
        // The path comes back cut to 255 bytes, the most a one-byte length can give.
        EXPECT_EQ(DecodeSavedGame(bytes).PicturePath, std::string(255, 'p'));
    }
}

TEST(RecordsSlotFile, KeepsOnlyTheLowByteOfABottomKnobCentre) {
    auto bytes = ReadFixture();
    SavedGame game = DecodeSavedGame(bytes);
    game.Edges[0].BottomEdge.KnobCentre = 0x1234;
    game.Edges[0].BottomEdge.Outward = 1;
    const auto written = EncodeSavedGame(game);
    // cell 0 starts after magic, path, code, index and time
    const size_t cell = 4 + 1 + 17 + 1 + 2 + 4;
    EXPECT_EQ(written[cell + 32], 0x34);
    EXPECT_EQ(written[cell + 33], bytes[cell + 33]) << "the next cell follows at once";
    EXPECT_EQ(DecodeSavedGame(written).Edges[0].BottomEdge.KnobCentre, 0x34);
}

TEST(RecordsSlotFile, RefusesDamagedFiles) {
    const auto good = ReadFixture();
    // codeAt is 22, just after the 17-byte path. The picture index follows at 23 and 24, then the
    // time.
    const size_t codeAt = 4 + 1 + 17;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    auto with = [&](size_t at, uint8_t value) {
        auto b = good;
        b[at] = value;
        return b;
    };
    // cut keeps the first n bytes; the cast gives the iterator a signed offset.
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)); };
    const size_t lastRotation = good.size() - 1;
    // Setting the index's second byte to 0x80 makes it negative. Code 2 asks for a 4x4 grid, which
    // needs more bytes than the file has. The last byte is the final piece's rotation, where 4 is
    // out of range.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"magic only", cut(4)},
        {"path cut short", cut(10)},
        {"no play time", cut(codeAt + 3)},
        {"one byte short", cut(good.size() - 1)},
        {"grid code 0", with(codeAt, 0)},
        {"grid code 7", with(codeAt, 7)},
        {"grid code 255", with(codeAt, 255)},
        {"negative picture index", with(codeAt + 2, 0x80)},
        {"a 4x4 grid in a 3x3 file", with(codeAt, 2)},
        {"path length past the end", with(4, 255)},
        {"turned four times", with(lastRotation, 4)},
    };
    for (const Case& c : cases) EXPECT_THROW(DecodeSavedGame(c.bytes), SlotFileError) << c.what;
}

TEST(RecordsSlotFile, LeavesBytesAfterTheLastPieceAlone) {
    const auto good = ReadFixture();
    auto longer = good;
    const std::string block = "a block of the game in progress";
    longer.insert(longer.end(), block.begin(), block.end());
    // Decoding stops after the last piece, and encoding writes only the layout. So the extra block
    // neither fails the read nor comes back out.
    const SavedGame plain = DecodeSavedGame(good);
    const SavedGame followed = DecodeSavedGame(longer);
    EXPECT_EQ(EncodeSavedGame(followed), EncodeSavedGame(plain));
    EXPECT_EQ(EncodeSavedGame(followed), good);
}

TEST(RecordsSlotFile, RefusesAFileCutAnywhere) {
    const auto good = ReadFixture();
    // Every prefix, from the empty one to one byte short, must throw. This reaches the length
    // check of every field.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_THROW(DecodeSavedGame(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n))),
                     SlotFileError)
            << "cut at " << n;
}

TEST(RecordsSlotFile, NamesSlotFilesWithTwoDigits) {
    EXPECT_EQ(SlotFileName(1), "puzzle01.sav");
    EXPECT_EQ(SlotFileName(3), "puzzle03.sav");
    EXPECT_EQ(SlotFileName(8), "puzzle08.sav");
}

TEST(RecordsSlotFile, ReplacesAnOldFileAndLeavesNoTemporaryBehind) {
    testing::TempDir dir;
    const std::string path = dir.Str() + "puzzle01.sav";
    // The second write is shorter, so reading back {4, 5} shows the old file was replaced, not
    // overwritten in place.
    WriteSlotFile(path, {1, 2, 3});
    WriteSlotFile(path, {4, 5});
    EXPECT_EQ(ReadSlotFile(path), (std::vector<uint8_t>{4, 5}));
    EXPECT_TRUE(testing::TemporaryFilesIn(dir.Path()).empty());
    // Reading a slot that was never written throws SlotFileError rather than returning no bytes.
    EXPECT_THROW(ReadSlotFile(dir.Str() + "puzzle02.sav"), SlotFileError);
    // a folder that cannot take the file leaves the old save alone
    EXPECT_THROW(WriteSlotFile(dir.Str() + "missing/puzzle01.sav", {9}), SlotFileError);
}

TEST(RecordsSlotFile, BottomKnobCentreStaysOnItsEdge) {
    struct Case {
        uint8_t low;
        int32_t inMemory;
        int32_t cellWidth;
        int32_t neck;
        int32_t expected;
    };
    // The low byte comes from the file and the upper bytes from the value in memory. Candidates
    // differ by multiples of 256, as when 0x310 gives way to 0x110. Worked: 250 fits nowhere on a
    // cell 160 wide, so the result is 160 × 2 / 3 = 106, with the fraction dropped.
    const Case cases[] = {
        {100, 0, 160, 20, 100},         // the combination fits: kept as it is
        {0x10, 0x100, 400, 20, 0x110},  // upper bytes from memory still fit
        {0x10, 0x300, 400, 20, 0x110},  // from memory 0x310 would leave the edge: the nearest on it
        {0x10, 0x500, 700, 40, 0x210},  // a cell wider than 512: 0x510 is off, 0x210 nearest of three
        {0x90, 0x300, 700, 40, 0x290},  // 0x390 is off; 0x290 is nearer than 0x190 and 0x90
        {0x10, -1, 400, 20, 0x10},      // a negative leftover
        {0x02, 0, 400, 20, 0x102},      // too close to the start: next with that byte
        {250, 0, 160, 20, 106},         // no value with that byte fits: two thirds
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveBottomKnobCentre(c.low, c.inMemory, c.cellWidth, c.neck), c.expected)
            << int(c.low) << " " << c.inMemory;
}

}  // namespace
}  // namespace velmar
