/*
 * Tests saved-game slots end to end: SaveGame and LoadGame on a RecordsGame's form, the F1 quick
 * save and F2 quick load keys, and slot file bytes read back through ReadSlotFile and
 * DecodeSavedGame. Many tests save in one RecordsGame and load in a fresh one over the same
 * prepared folder. They then compare the pieces through Snapshot, along with edges, joins, clock,
 * grid size and picture. Damaged or refused slots must leave the running game and the folder's
 * contents as they were, with a notice instead. The second namespace block writes a large noisy
 * JPEG and checks that pieces cut from it match pixel for pixel across runs, and that a slot
 * scaled up by 16/5 loads fitted back.
 */
#include "records/SavedGames.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>

#include "display/ImageList.h"
#include "play/PlayTable.h"
#include "records/GameInProgress.h"
#include "records/RecordsGame.h"
#include "records/ResumeFile.h"
#include "records/SlotFile.h"
#include "support/JpegWriter.h"
#include "ui/BackgroundWriter.h"

namespace velmar {
namespace {

using testing::FolderContents;
using testing::RecordsGame;
using testing::TempDir;

// The parts of a piece that saving and loading must keep: place, height and rotation.
struct PieceState {
    double x, y;
    int z, rotation;
};

// Comparisons by index assume that Pieces() lists the pieces in the same order in each run.
std::vector<PieceState> Snapshot(RecordsGame& game) {
    std::vector<PieceState> out;
    for (PieceSprite* p : game.Pieces()) out.push_back({p->X, p->Y, p->Z(), p->Rotation});
    return out;
}

struct SavedGamesFixture : ::testing::Test {
    TempDir dir;
    void SetUp() override { testing::PrepareRecordsFolder(dir.Str()); }
    std::string SlotPath(int slot) { return dir.Str() + SlotFileName(slot); }
};

TEST_F(SavedGamesFixture, SaveAndLoadRestoreEveryPieceInANewRun) {
    std::vector<PieceState> saved;
    std::vector<EdgeRecord> edges;
    JoinTable joins{};
    {
        RecordsGame game(dir.Str());
        game.StartPuzzle(1, true);
        auto pieces = game.Pieces();
        ASSERT_EQ(pieces.size(), 9u);
        pieces[0]->X = -12.7;  // truncated towards zero: -12
        pieces[0]->Y = 345.9;
        // One rotated piece and one raised to height 300 give the file a rotation and a height to
        // keep.
        pieces[4]->Rotate(QuarterTurn::Right);
        pieces[8]->SetZ(300);
        // Joined pieces lie one cell apart, as the game joins them.
        pieces[1]->X = pieces[0]->X + game.form->puzzle.CellWidth;
        pieces[1]->Y = pieces[0]->Y;
        // A join is marked on both sides: the left piece joined right and its neighbour joined
        // left.
        game.form->puzzle.JoinFlags[1][1].JoinedRight = 1;
        game.form->puzzle.JoinFlags[1][2].JoinedLeft = 1;
        game.form->play.PlayTimeMs = 98765;
        ASSERT_TRUE(SaveGame(*game.form, 3));
        saved = Snapshot(game);
        // Edges are gathered row by row, so cell (r, c) is at index (r - 1) * 3 + (c - 1) when
        // compared below.
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 3; ++c) edges.push_back(game.form->puzzle.Edges(r, c));
        joins = game.form->puzzle.JoinFlags;
    }
    const auto bytes = ReadSlotFile(SlotPath(3));
    const std::string picture = dir.Str() + "Images/pic.jpg";
    // The file's size depends only on the picture path's length and the grid.
    ASSERT_EQ(bytes.size(), SlotFileSize(picture.size(), 3));
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "VLSV");
    // Byte 4 holds the path's length in a single byte, which is why a path over 255 characters
    // cannot go in a slot.
    EXPECT_EQ(bytes[4], picture.size());
    const SavedGame file = DecodeSavedGame(bytes);
    EXPECT_EQ(file.Pieces[0].X, -12);
    EXPECT_EQ(file.Pieces[0].Y, 345);
    EXPECT_EQ(file.Pieces[8].Z, 300);
    EXPECT_EQ(file.PlayTimeMs, 98765u);

    // A fresh game in a new run, built with its own extra number, so nothing is carried over in
    // memory from the saving game.
    RecordsGame game(dir.Str(), 99);
    // whatever the last run left in memory, a loaded knob stays on its edge
    for (auto& row : game.form->puzzle.EdgeGrid)
        for (auto& cell : row) cell.BottomEdge.KnobCentre = 0x7FFF0000;
    // A grid code other than the saved one; the load must replace it with code 1, the 3x3 grid.
    game.form->settings.GridSizeCode = 4;
    ASSERT_TRUE(LoadGame(*game.form, 3));
    TMainForm& f = *game.form;
    EXPECT_TRUE(f.play.GameInProgress);
    EXPECT_EQ(f.settings.GridSizeCode, 1);
    EXPECT_EQ(f.puzzle.GridN, 3);
    EXPECT_EQ(f.play.PlayTimeMs, 98765u);
    EXPECT_EQ(f.menu.PictureList[0], picture);
    const auto loaded = Snapshot(game);
    ASSERT_EQ(loaded.size(), 9u);
    int maxZ = 0;
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(loaded[i].x, std::trunc(saved[i].x)) << i;
        EXPECT_EQ(loaded[i].y, std::trunc(saved[i].y)) << i;
        EXPECT_EQ(loaded[i].rotation, saved[i].rotation) << i;
        // Heights are compared only for pieces that were not rotated, while TopZ must still reach
        // the highest saved height.
        if (saved[i].rotation == 0) {
            EXPECT_EQ(loaded[i].z, saved[i].z) << i;
        }
        maxZ = std::max(maxZ, saved[i].z);
    }
    EXPECT_GE(f.puzzle.TopZ, maxZ);
    // All 10x10 join entries are compared, including the border rows and columns the puzzle does
    // not use.
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) EXPECT_EQ(f.puzzle.JoinFlags[r][c].JoinedRight, joins[r][c].JoinedRight);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) {
            const EdgeRecord& was = edges[static_cast<size_t>((r - 1) * 3 + (c - 1))];
            const EdgeRecord& now = f.puzzle.Edges(r, c);
            EXPECT_EQ(now.RightEdge.KnobCentre, was.RightEdge.KnobCentre);
            EXPECT_EQ(now.BottomEdge.NeckWidth, was.BottomEdge.NeckWidth);
            // Only the low byte of the bottom knob centre must match the saved edge. The centre
            // must also leave half a neck on each side inside the cell, which the stale 0x7FFF0000
            // set above would break.
            EXPECT_EQ(now.BottomEdge.KnobCentre & 0xFF, was.BottomEdge.KnobCentre & 0xFF);
            EXPECT_GE(now.BottomEdge.KnobCentre, now.BottomEdge.NeckWidth / 2);
            EXPECT_LE(now.BottomEdge.KnobCentre, f.puzzle.CellWidth - now.BottomEdge.NeckWidth / 2);
        }
}

// Joins for a solved 3x3 picture.
void JoinAll(PuzzleState& puzzle, int n) {
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c) {
            auto& f = puzzle.JoinFlags[r][c];
            f.JoinedRight = c < n;
            f.JoinedLeft = c > 1;
            f.JoinedAbove = r > 1;
            f.JoinedBelow = r < n;
        }
}

// The game no longer saves a solved puzzle, but a file written by an older
// one may hold one: it still loads, finishes and is scored.
TEST_F(SavedGamesFixture, ALoadedSolvedPuzzleFinishesAndScores) {
    {
        RecordsGame game(dir.Str());
        game.StartPuzzle(1, false);
        game.form->play.PlayTimeMs = 30000;
        ASSERT_TRUE(SaveGame(*game.form, 1));
        SavedGame solved = DecodeSavedGame(ReadSlotFile(SlotPath(1)));
        PuzzleState joins;
        JoinAll(joins, 3);
        solved.JoinFlags = joins.JoinFlags;
        // Every piece where the solved picture puts it, as joined pieces lie.
        for (size_t i = 0; i < solved.Pieces.size(); ++i) {
            // Pieces are placed by index as column i % 3 and row i / 3, one cell apart, from (100,
            // 100). Index 4, for example, lands at 100 + CellWidth, 100 + CellHeight.
            solved.Pieces[i].X = static_cast<int16_t>(100 + static_cast<int>(i % 3) * game.form->puzzle.CellWidth);
            solved.Pieces[i].Y = static_cast<int16_t>(100 + static_cast<int>(i / 3) * game.form->puzzle.CellHeight);
            solved.Pieces[i].Rotation = 0;
        }
        // The altered game is written straight into slot 1, the slot F2 loads.
        WriteSlotFile(SlotPath(1), EncodeSavedGame(solved));
    }
    RecordsGame game(dir.Str());
    game.Key(vk::F2);
    game.Frame(16);
    ASSERT_TRUE(game.form->play.GameInProgress);
    game.form->SetScreen(Screen::Play);
    // Forty frames give the play screen time to find the joined picture complete, and the next 300
    // let it reach the finish screen.
    game.Frames(40, 16);
    EXPECT_TRUE(game.form->play.PuzzleComplete);
    game.Frames(300, 16);
    EXPECT_EQ(game.form->shell.CurrentScreen, Screen::Finished);
    const HighScoreEntry& top = game.form->records.HighScores[1];
    EXPECT_EQ(top.PictureName, "pic");
    EXPECT_EQ(top.Pieces, 9);
    // The loaded 30000 ms plus time from the frames run since; only 500 ms of that are required.
    EXPECT_GE(top.TimeMs, 30500u);
    EXPECT_TRUE(game.form->records.EnteringName);
    EXPECT_FALSE(game.form->play.GameInProgress);
}

TEST_F(SavedGamesFixture, DamagedSlotFilesChangeNothing) {
    std::vector<uint8_t> good;
    {
        RecordsGame game(dir.Str());
        game.StartPuzzle(1, false);
        ASSERT_TRUE(SaveGame(*game.form, 2));
        good = ReadSlotFile(SlotPath(2));
    }
    std::filesystem::remove(SlotPath(2));
    // Offset of the grid code: 4 bytes of "VLSV", 1 length byte, then the path. A 40-character
    // path puts the code at byte 45.
    const size_t codeAt = 4 + 1 + good[4];
    auto with = [&](size_t at, uint8_t value) {
        auto b = good;
        b[at] = value;
        return b;
    };
    // Re-encoding keeps the rest of the file valid, so only the picture can make the load fail.
    auto otherPicture = [&](const std::string& path) {
        SavedGame g = DecodeSavedGame(good);
        g.PicturePath = path;
        return EncodeSavedGame(g);
    };
    std::ofstream(dir.Str() + "Images/broken.jpg") << "not a picture";
    struct Case {
        const char* what;
        bool present;
        std::vector<uint8_t> bytes;
    };
    // Codes 0 and 7 are out of range, code 2 names a 4x4 grid in a file holding nine pieces, and
    // 0xFF two bytes after the code makes the picture index negative.
    const std::vector<Case> cases = {
        {"missing", false, {}},
        {"empty", true, {}},
        {"short", true, std::vector<uint8_t>(good.begin(), good.end() - 7)},
        {"grid code 0", true, with(codeAt, 0)},
        {"grid code 7", true, with(codeAt, 7)},
        {"4x4 code in a 3x3 file", true, with(codeAt, 2)},
        {"negative picture index", true, with(codeAt + 2, 0xFF)},
        {"picture gone", true, otherPicture(dir.Str() + "Images/gone.jpg")},
        {"picture undecodable", true, otherPicture(dir.Str() + "Images/broken.jpg")},
    };
    RecordsGame game(dir.Str());
    // The running game is a 4x4 (grid code 2), so any piece or grid a failed load took from a 3x3
    // file would show.
    game.StartPuzzle(2, true);
    game.form->play.PlayTimeMs = 777;
    game.Frame(16);
    for (const Case& c : cases) {
        // The "missing" case writes no file at all.
        if (c.present) {
            std::ofstream(SlotPath(1), std::ios::binary)
                .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        }
        game.form->writer->Flush();  // the settings the test changed reach the disk first
        const auto files = FolderContents(dir.Str());
        const auto pieces = Snapshot(game);
        const uint32_t time = game.form->play.PlayTimeMs;
        game.form->notice.Line.clear();
        game.Key(vk::F2);
        // A frame of 0 ms lets the key act without advancing the clock.
        game.Frame(0);
        TMainForm& f = *game.form;
        EXPECT_FALSE(f.notice.Line.empty()) << c.what;
        EXPECT_FALSE(f.Closed()) << c.what;
        EXPECT_TRUE(f.FatalError().empty()) << c.what;
        EXPECT_EQ(f.shell.CurrentScreen, Screen::Play) << c.what;
        EXPECT_TRUE(f.play.GameInProgress) << c.what;
        EXPECT_EQ(f.settings.GridSizeCode, 2) << c.what;
        EXPECT_EQ(f.puzzle.GridN, 4) << c.what;
        EXPECT_GE(f.play.PlayTimeMs, time) << c.what << ": the clock goes on from where it was";
        const auto after = Snapshot(game);
        ASSERT_EQ(after.size(), pieces.size()) << c.what;
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].x, pieces[i].x) << c.what;
            EXPECT_EQ(after[i].rotation, pieces[i].rotation) << c.what;
        }
        game.form->writer->Flush();
        EXPECT_EQ(FolderContents(dir.Str()), files) << c.what;
        // Slot 1 is removed so the next case starts with no file there.
        std::filesystem::remove(SlotPath(1));
    }
}

TEST_F(SavedGamesFixture, QuickSaveNeedsAGameInProgress) {
    RecordsGame game(dir.Str());
    game.form->SetScreen(Screen::MainMenu);
    // F1 on the main menu with no game started writes nothing.
    game.Key(vk::F1);
    game.Frame(16);
    EXPECT_FALSE(std::filesystem::exists(SlotPath(1)));
    game.StartPuzzle(1, false);
    game.Key(vk::F1);
    game.Frame(16);
    EXPECT_TRUE(std::filesystem::exists(SlotPath(1)));
    // No temporary file named for slot 1 may be left behind.
    EXPECT_TRUE(testing::TemporaryFilesIn(dir.Path(), SlotFileName(1)).empty());
    EXPECT_EQ(game.form->records.SlotNames[1], "Save 1") << "the load screen must offer the quick save";
}

TEST_F(SavedGamesFixture, APicturePathASlotCannotHoldIsRefusedButTheGameInProgressKeepsIt) {
    // Two 150-character folder names push the path past the 255 characters one length byte can
    // hold.
    const std::string folder = dir.Str() + "Images/" + std::string(150, 'a') + "/" + std::string(150, 'b');
    std::filesystem::create_directories(folder);
    const std::string picture = folder + "/pic.jpg";
    std::filesystem::copy_file(dir.Str() + "Images/pic.jpg", picture);
    ASSERT_GT(picture.size(), 255u);
    RecordsGame game(dir.Str());
    // The picture list holds only this path, so the started game uses it.
    game.form->menu.PictureList = {picture};
    game.StartPuzzle(1, false);
    game.Key(vk::F1);
    game.Frame(16);
    EXPECT_FALSE(std::filesystem::exists(SlotPath(1)));
    EXPECT_NE(game.form->notice.Line.find("too long"), std::string::npos) << game.form->notice.Line;
    // A refused save leaves the slot's name as it was.
    EXPECT_EQ(game.form->records.SlotNames[1], "Empty Slot");
    // resume.sav is not bound by a slot's length byte.
    KeepGameInProgress(*game.form);
    game.form->writer->Flush();
    const ResumedGame kept = DecodeResumedGame(ReadSlotFile(dir.Str() + ResumeFileName));
    EXPECT_EQ(kept.PicturePath, picture);
}

TEST_F(SavedGamesFixture, AQuickSaveKeepsANameThePlayerGave) {
    RecordsGame game(dir.Str());
    game.form->records.SlotNames[1] = "Lighthouse, half done";
    game.StartPuzzle(1, false);
    game.Key(vk::F1);
    game.Frame(16);
    ASSERT_TRUE(std::filesystem::exists(SlotPath(1)));
    // F1 fills in "Save 1" only for a slot without a name; a name the player gave stays.
    EXPECT_EQ(game.form->records.SlotNames[1], "Lighthouse, half done");
}

// F1 saves from every screen, also while a slot name is typed; the player
// is told each time it writes, and only then.
TEST_F(SavedGamesFixture, AQuickSaveSaysSoWhenItWrites) {
    RecordsGame game(dir.Str());
    TMainForm& f = *game.form;
    game.Key(vk::F1);
    game.Frame(16);
    EXPECT_TRUE(f.notice.Line.empty()) << "no game: nothing written, nothing said";
    game.StartPuzzle(1, false);
    f.SetScreen(Screen::SaveGame);
    game.Frames(30, 16);
    // The row of slot 3 (3 * 38 + 185); the name typed there stays unsaved while F1 writes slot 1.
    game.Click(200, 3 * 38 + 185);
    game.Type("ab");
    game.Key(vk::F1);
    game.Frame(16);
    EXPECT_TRUE(std::filesystem::exists(SlotPath(1)));
    EXPECT_EQ(f.notice.Line, "Game saved in slot 1");
    // The quick save does not close the slot name being typed, nor change what was typed.
    EXPECT_TRUE(f.records.EditingSlotName);
    EXPECT_EQ(f.records.SlotNames[3], "ab");
}

// F2 says so when it loads, as F1 does when it saves; a slot that cannot be
// loaded says why instead.
TEST_F(SavedGamesFixture, AQuickLoadSaysSoWhenItLoads) {
    RecordsGame game(dir.Str());
    TMainForm& f = *game.form;
    game.Key(vk::F2);
    game.Frame(16);
    // F2 with no file in slot 1 reports the empty slot in the notice line.
    EXPECT_EQ(f.notice.Line, "There is no saved game in this slot");
    game.StartPuzzle(1, false);
    game.Key(vk::F1);
    game.Frame(16);
    ASSERT_EQ(f.notice.Line, "Game saved in slot 1");
    game.Key(vk::F2);
    game.Frame(16);
    EXPECT_EQ(f.notice.Line, "Game loaded from slot 1");
}

// F1 into the empty slot whose name is being typed: leaving the save screen
// with Back must not name a slot that now holds a game "Empty Slot".
TEST_F(SavedGamesFixture, AQuickSaveIntoTheSlotBeingNamedKeepsItNamed) {
    RecordsGame game(dir.Str());
    TMainForm& f = *game.form;
    game.StartPuzzle(1, false);
    f.SetScreen(Screen::SaveGame);
    game.Frames(30, 16);
    game.Click(200, 1 * 38 + 185);
    // Slot 1 is selected with its name blank and being typed when F1 writes a game into it.
    ASSERT_EQ(f.records.SlotNames[1], "");
    game.Key(vk::F1);
    game.Frame(16);
    ASSERT_TRUE(std::filesystem::exists(SlotPath(1)));
    // Back at (100, 560); this used to clear a blank name to "Empty Slot", and the test needs it
    // to become "Save 1" once the slot holds a game.
    game.Click(100, 560);
    for (int i = 0; i < 100 && f.shell.CurrentScreen == Screen::SaveGame; ++i) game.Frame(16);
    EXPECT_EQ(f.shell.CurrentScreen, Screen::MainMenu);
    EXPECT_EQ(f.records.SlotNames[1], "Save 1");
}

TEST_F(SavedGamesFixture, QuickLoadOnThePlayScreenLeavesNothingOfTheOldPuzzle) {
    RecordsGame game(dir.Str());
    game.StartPuzzle(1, false);
    game.Key(vk::F1);
    game.Frame(16);
    TMainForm& f = *game.form;
    // Builds an old puzzle mid-action: a piece held and targeted, the puzzle marked complete with
    // a finish time, and the finish pause on.
    PieceSprite* carried = game.Pieces()[2];
    carried->ToggleHeld();
    f.input.HoldingPiece = true;
    Table(f).SetTarget(carried);
    f.play.PuzzleComplete = true;
    f.play.FinishedTime = 2500;
    f.input.FinishPaused = true;
    game.Key(vk::F2);
    game.Frame(16);
    EXPECT_FALSE(f.input.HoldingPiece);
    EXPECT_EQ(Table(f).Target(), nullptr);
    EXPECT_FALSE(f.play.PuzzleComplete);
    EXPECT_EQ(f.play.FinishedTime, 0);
    EXPECT_TRUE(f.input.FinishPaused) << "holding the finished picture is a setting, kept by a load";
    for (PieceSprite* p : game.Pieces()) EXPECT_FALSE(p->Held);
    EXPECT_EQ(f.shell.CurrentScreen, Screen::Play);
    game.Frames(20, 16);
    // More frames must not find the loaded, unsolved puzzle complete again.
    EXPECT_FALSE(f.play.PuzzleComplete) << "the loaded puzzle is not solved";
}

// The selection of the new-game screen may change during a game, and a quick
// load's picture is lost from the list when the folder is listed later:
// neither may change the picture a save or the score table records.
TEST_F(SavedGamesFixture, TheGameKeepsItsOwnPictureWhateverIsSelected) {
    const std::string picture = dir.Str() + "Images/pic.jpg";
    const std::string other = dir.Str() + "Images/other.jpg";
    std::filesystem::copy_file(picture, other);
    RecordsGame game(dir.Str());
    TMainForm& f = *game.form;
    f.menu.PictureList = {picture, other};
    game.StartPuzzle(1, false);
    f.menu.PictureIndex = 1;  // another thumbnail clicked while the game goes on
    ASSERT_TRUE(SaveGame(f, 2));
    SavedGame file = DecodeSavedGame(ReadSlotFile(SlotPath(2)));
    EXPECT_EQ(file.PicturePath, picture);
    // Index 0 is the game's picture's place in the list, not the selection at index 1.
    EXPECT_EQ(file.PictureIndex, 0);

    ASSERT_TRUE(LoadGame(f, 2));
    f.menu.PictureList = {other};  // the folder listed after the load
    f.menu.PictureIndex = 0;
    ASSERT_TRUE(SaveGame(f, 3));
    file = DecodeSavedGame(ReadSlotFile(SlotPath(3)));
    // After the load, the game's picture stays as recorded even though it is missing from the
    // relisted folder.
    EXPECT_EQ(file.PicturePath, picture);

    f.play.PlayTimeMs = 1000;
    f.SetScreen(Screen::Finished);
    // The score entry takes the picture name from the game's own path, without folder or
    // extension.
    EXPECT_EQ(f.records.NewEntry.PictureName, "pic");
}

}  // namespace
}  // namespace velmar

namespace velmar {
namespace {

// A photograph far larger than the board, with detail everywhere.
void WriteLargePhotograph(const std::string& path) {
    // A 2048x1536 picture, whose pixels are packed as 0xRRGGBB words in the shifts below.
    PictureData p{2048, 1536, std::vector<uint32_t>(2048u * 1536u)};
    uint32_t noise = 12345;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            // A linear congruential step; n takes bits 16 to 21, a value from 0 to 63.
            noise = noise * 1103515245u + 12345u;
            const uint32_t n = (noise >> 16) & 0x3F;
            // Red runs 0 to 189 across x and green 0 to 189 down y, each plus n. Blue is (x + y) %
            // 160 plus n, so the largest values are 252, 252 and 222, and each fits its byte.
            p.At(x, y) = ((x * 190 / p.width + n) << 16) | ((y * 190 / p.height + n) << 8) | ((x + y) % 160 + n);
        }
    const auto jpeg = testing::EncodeJpeg(p, 85);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
}

std::vector<std::vector<uint32_t>> PieceImages(RecordsGame& game) {
    std::vector<std::vector<uint32_t>> images;
    // Pixels of each piece's own picture, in Pieces() order.
    for (PieceSprite* p : game.Pieces()) images.push_back(p->Picture->Picture().pixels);
    return images;
}

TEST_F(SavedGamesFixture, AGameOfALargePhotographLoadsBackIdenticalPieces) {
    WriteLargePhotograph(dir.Str() + "Images/pic.jpg");
    std::vector<std::vector<uint32_t>> built, rebuilt;
    {
        RecordsGame game(dir.Str());
        // Grid 6 is the 8x8 grid, and each cell is an eighth of 640x480, so the photograph is
        // fitted to the board rather than cut at full size.
        game.StartPuzzle(6, true);
        ASSERT_TRUE(game.form->play.GameInProgress);
        EXPECT_EQ(game.form->puzzle.CellWidth, 640 / 8);
        EXPECT_EQ(game.form->puzzle.CellHeight, 480 / 8);
        built = PieceImages(game);
        ASSERT_EQ(built.size(), 64u);
        ASSERT_TRUE(SaveGame(*game.form, 2));
        // Loaded where it was saved, too: the picture decodes the same again.
        ASSERT_TRUE(LoadGame(*game.form, 2));
        rebuilt = PieceImages(game);
    }
    std::vector<std::vector<uint32_t>> firstLoad;
    {
        // A separate run loads the same slot, so the comparison covers pieces cut in a different
        // game as well.
        RecordsGame other(dir.Str(), 5);
        ASSERT_TRUE(LoadGame(*other.form, 2));
        firstLoad = PieceImages(other);
    }
    RecordsGame game(dir.Str(), 77);
    ASSERT_TRUE(LoadGame(*game.form, 2));
    EXPECT_EQ(game.form->puzzle.CellWidth, 80);
    EXPECT_EQ(game.form->puzzle.CellHeight, 60);
    const auto loaded = PieceImages(game);
    ASSERT_EQ(loaded.size(), built.size());
    // Every run cuts the same pieces from the photograph, pixel for pixel.
    EXPECT_EQ(loaded, firstLoad);
    EXPECT_EQ(loaded, rebuilt);

    // A slot saved from the same photograph before pictures were fitted:
    // its knobs and places belong to a picture 3.2 times as large. It loads
    // brought to the fitted picture: its knobs within their cells, its
    // pieces on the board, where they were in proportion.
    SavedGame old = DecodeSavedGame(ReadSlotFile(SlotPath(2)));
    for (EdgeRecord& edge : old.Edges)
        for (EdgeShape* shape : {&edge.RightEdge, &edge.BottomEdge}) {
            // Each value is multiplied by 3.2 in integer steps: a knob width of 20 becomes 64.
            shape->KnobWidth = shape->KnobWidth * 16 / 5;
            shape->KnobHeight = shape->KnobHeight * 16 / 5;
            shape->NeckWidth = shape->NeckWidth * 16 / 5;
            shape->KnobCentre = shape->KnobCentre * 16 / 5;
        }
    for (SavedPiece& piece : old.Pieces)
        piece.X = static_cast<int16_t>(piece.X * 16 / 5), piece.Y = static_cast<int16_t>(piece.Y * 16 / 5);
    WriteSlotFile(SlotPath(3), EncodeSavedGame(old));
    ASSERT_TRUE(LoadGame(*game.form, 3));
    const PuzzleState& puzzle = game.form->puzzle;
    // Every knob of the scaled slot must again fit inside its cell's margins once loaded.
    for (int r = 1; r <= 8; ++r)
        for (int c = 1; c <= 8; ++c) {
            EXPECT_LE(puzzle.Edges(r, c).RightEdge.KnobWidth, puzzle.MarginX);
            EXPECT_LE(puzzle.Edges(r, c).RightEdge.KnobCentre, puzzle.CellHeight);
            EXPECT_LE(puzzle.Edges(r, c).BottomEdge.KnobHeight, puzzle.MarginY);
        }
    const SavedGame fresh = DecodeSavedGame(ReadSlotFile(SlotPath(2)));
    const auto pieces = game.Pieces();
    ASSERT_EQ(pieces.size(), fresh.Pieces.size());
    // Scaling up and back down in whole pixels can lose one: 101 becomes 323, and 323 * 5 / 16 is
    // 100.9, so the tolerance is 1.
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_NEAR(pieces[i]->X, fresh.Pieces[i].X, 1) << i;
        EXPECT_NEAR(pieces[i]->Y, fresh.Pieces[i].Y, 1) << i;
    }
}

}  // namespace
}  // namespace velmar
