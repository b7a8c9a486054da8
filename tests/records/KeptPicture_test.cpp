// Saved games that come back from files the player did not write as they
// are: a photograph replaced under its name, heights crafted to the end of
// their range, a game folder that can no longer be written.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>

#include "core/FileUtil.h"
#include "core/Screen.h"
#include "play/PlaySprites.h"
#include "records/GameInProgress.h"
#include "records/PuzzleRecord.h"
#include "records/ResumeFile.h"
#include "records/SavedGames.h"
#include "support/PlayGame.h"
#include "support/TestGame.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;
using testing::PlayGame;
using testing::TestGame;

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A 3x3 game of a 480x360 photograph with its first two pieces joined,
// saved in slot 1 and kept as the game in progress, the files on the disk.
struct JoinedGame {
    PlayGame play;
    JoinedGame() {
        TMainForm& form = play.Form();
        PieceSprite* left = play.PieceAt(1, 1);
        PieceSprite* right = play.PieceAt(1, 2);
        right->X = left->X + form.puzzle.CellWidth;
        right->Y = left->Y;
        form.puzzle.JoinFlags[1][1].JoinedRight = 1;
        form.puzzle.JoinFlags[1][2].JoinedLeft = 1;
        EXPECT_TRUE(SaveGame(form, 1));
        KeepEverythingOnLeave(form);
    }
    std::string Dir() { return play.dir.Str(); }
};

TEST(KeptPicture, AGameWhosePhotographWasReplacedIsRefusedWithANotice) {
    struct Case {
        const char* what;
        int width, height;  // of the picture put in its place
        bool loads;
    };
    const std::vector<Case> cases = {
        {"the same photograph", 480, 360, true}, {"another one of the same size", 480, 360, true},
        {"other proportions", 640, 360, false},  {"the same proportions, smaller", 240, 180, false},
        {"a portrait", 360, 480, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JoinedGame saved;
        if (std::string(c.what) != "the same photograph")
            testing::WriteTestJpeg(saved.play.picturePath, c.width, c.height);
        // The slot, loaded into the running game.
        TMainForm& form = saved.play.Form();
        form.notice.Line.clear();
        EXPECT_EQ(LoadGame(form, 1), c.loads) << form.notice.Line;
        if (!c.loads) {
            EXPECT_NE(form.notice.Line.find("has changed"), std::string::npos) << form.notice.Line;
        }
        if (c.loads) {
            EXPECT_EQ(form.puzzle.JoinFlags[1][1].JoinedRight, 1);
        }
        saved.play.game.reset();

        // The game in progress, at the next start.
        TestGame next(saved.Dir());
        EXPECT_EQ(next.form->play.GameInProgress, c.loads) << next.form->notice.Line;
        EXPECT_EQ(fs::exists(saved.Dir() + ResumeFileName + std::string(DamagedResumeSuffix)), !c.loads);
        if (!c.loads) {
            EXPECT_NE(next.form->notice.Line.find("has changed"), std::string::npos) << next.form->notice.Line;
        }
    }
}

// A crafted resume.sav with heights at the top of their range: picking a
// piece up raises it above every other one, and nothing counts past the
// largest int32_t (which the sanitizer run reports).
TEST(KeptPicture, APieceOfAGameWithHeightsAtTheTopOfTheirRangeStillComesToTheFront) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    for (const bool piecesToo : {false, true}) {
        SCOPED_TRACE(piecesToo ? "TopZ and every piece at the top" : "TopZ at the top");
        PlayGame play;
        KeepEverythingOnLeave(play.Form());
        const std::string path = play.dir.Str() + ResumeFileName;
        ResumedGame game = DecodeResumedGame(ReadBytes(path));
        game.TopZ = kMax;
        if (piecesToo)
            for (size_t i = 0; i < game.Pieces.size(); ++i) {
                game.Pieces[i].Z = kMax - static_cast<int32_t>(i);
                game.Slot.Pieces[i].Z = static_cast<int16_t>(game.Pieces[i].Z);
            }
        WriteFileAtomically(path, EncodeResumedGame(game));
        play.game.reset();

        TestGame next(play.dir.Str());
        ASSERT_TRUE(next.form->play.GameInProgress) << next.form->notice.Line;
        std::vector<PieceSprite*> pieces = PlayPieces(*next.form);
        ASSERT_EQ(pieces.size(), 9u);
        // The last piece lay lowest of all when every piece was at the top.
        PieceSprite& lowest = *pieces.back();
        lowest.ToggleHeld();
        for (PieceSprite* other : pieces) {
            if (other != &lowest) {
                EXPECT_GT(lowest.Z(), other->Z());
            }
        }
        EXPECT_LT(next.form->puzzle.TopZ, kMax);
    }
}

// A game folder the game wrote into turns read-only: the game plays per
// user from then on, and the player's saved games come along.
TEST(KeptPicture, SavesOfAGameFolderThatTurnedReadOnlyLoadFromTheFolderTheyAreIn) {
    for (const bool firstRun : {true, false}) {
        SCOPED_TRACE(firstRun ? "first run per user" : "the player has a configuration of their own already");
        JoinedGame saved;
        saved.play.game.reset();
        const std::string gameFolder = saved.Dir();
        const auto slotBefore = ReadBytes(gameFolder + "puzzle01.sav");
        testing::TempDir home;
        UserFolders user{home.Path().string(), "", ""};
        const GamePaths paths = PerUserPaths(gameFolder, user);
        if (!firstRun) {
            fs::create_directories(paths.config);
            fs::copy_file(gameFolder + "velmar.cfg", paths.config + "velmar.cfg");
        }

        TestGame next(FormOptions{gameFolder, 1234, true, paths});
        TMainForm& form = *next.form;
        // The game in progress comes back on a first run (with the slot names).
        EXPECT_EQ(form.play.GameInProgress, firstRun) << form.notice.Line;
        form.notice.Line.clear();
        EXPECT_TRUE(LoadGame(form, 1)) << form.notice.Line;
        EXPECT_EQ(form.puzzle.JoinFlags[1][1].JoinedRight, 1);
        // The game folder is only read.
        EXPECT_EQ(ReadBytes(gameFolder + "puzzle01.sav"), slotBefore);
        EXPECT_EQ(fs::exists(paths.saves + "puzzle01.sav"), firstRun);
        // A slot saved now is the player's own, read from then on.
        ASSERT_TRUE(SaveGame(form, 2));
        EXPECT_TRUE(fs::exists(paths.saves + "puzzle02.sav"));
        EXPECT_FALSE(fs::exists(gameFolder + "puzzle02.sav"));
    }
}

}  // namespace
}  // namespace velmar
