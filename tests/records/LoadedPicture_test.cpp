// A loaded game's picture in a picture folder that changed since it was
// saved: the picture takes its own place in today's list, the framed
// thumbnail is the picture Play builds, and no other picture is lost.
#include <filesystem>
#include <gtest/gtest.h>

#include "menus/MenuScreens.h"
#include "menus/PictureOffer.h"
#include "records/PictureScan.h"
#include "records/RecordsGame.h"
#include "records/SavedGames.h"
#include "records/SlotFile.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;
using testing::RecordsGame;
using testing::TempDir;

struct LoadedPictureFixture : ::testing::Test {
    TempDir dir;
    void SetUp() override { testing::PrepareRecordsFolder(dir.Str()); }
    std::string Image(const std::string& name) { return dir.Str() + "Images/" + name; }
    void Copy(const std::string& name) { fs::copy_file(Image("pic.jpg"), Image(name)); }

    // One run: the folder listed, pic.jpg played and saved into slot 2.
    void SavePic() {
        RecordsGame game(dir.Str());
        TMainForm& f = *game.form;
        ScanPictures(f, 1);
        ASSERT_TRUE(ChoosePicture(f, Image("pic.jpg")));
        game.StartPuzzle(1, false);
        ASSERT_TRUE(SaveGame(f, 2));
    }

    // The list holds exactly these pictures, one thumbnail entry each, and
    // the chosen picture, the game's own and the one Play builds agree.
    static void ExpectChosen(TMainForm& f, const std::vector<std::string>& list, const std::string& chosen) {
        ASSERT_EQ(f.menu.PictureList, list);
        ASSERT_EQ(f.menu.Thumbnails.size(), list.size());
        ASSERT_GE(f.menu.PictureIndex, 0);
        ASSERT_LT(static_cast<size_t>(f.menu.PictureIndex), list.size());
        EXPECT_EQ(list[static_cast<size_t>(f.menu.PictureIndex)], chosen);
        EXPECT_EQ(f.menu.GamePicturePath, chosen);
        EXPECT_EQ(f.menu.GamePictureIndex, f.menu.PictureIndex);
    }
};

// A picture whose name sorts first was added after the save: the load must
// not write the game's picture over the one now at its saved index, whether
// the folder was listed before the load or after it.
TEST_F(LoadedPictureFixture, APictureAddedInFrontMovesTheLoadedOneAlong) {
    Copy("b.jpg");
    SavePic();
    ASSERT_EQ(DecodeSavedGame(ReadSlotFile(dir.Str() + SlotFileName(2))).PictureIndex, 1);
    Copy("a.jpg");
    const std::vector<std::string> today = {Image("a.jpg"), Image("b.jpg"), Image("pic.jpg")};
    for (const bool listedFirst : {true, false}) {
        SCOPED_TRACE(listedFirst ? "listed before the load" : "listed after the load");
        RecordsGame game(dir.Str());
        TMainForm& f = *game.form;
        if (listedFirst) ScanPictures(f, 1);
        ASSERT_TRUE(LoadGame(f, 2));
        if (!listedFirst) ScanPictures(f, 1);
        ExpectChosen(f, today, Image("pic.jpg"));
        // Saved again, the slot names today's place.
        ASSERT_TRUE(SaveGame(f, 3));
        EXPECT_EQ(DecodeSavedGame(ReadSlotFile(dir.Str() + SlotFileName(3))).PictureIndex, 2);
    }
}

// The saved index lies past the end of today's list (six of seven pictures
// deleted): the list is not grown with holes, the thumbnail table follows
// it, and a picture dropped afterwards goes in its place.
TEST_F(LoadedPictureFixture, ASavedIndexPastTheEndOfTodaysListStaysInside) {
    for (const char* name : {"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg", "p6.jpg"}) Copy(name);
    SavePic();
    ASSERT_EQ(DecodeSavedGame(ReadSlotFile(dir.Str() + SlotFileName(2))).PictureIndex, 6);
    for (const char* name : {"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg", "p6.jpg"}) fs::remove(Image(name));

    RecordsGame game(dir.Str());
    TMainForm& f = *game.form;
    ScanPictures(f, 1);
    ASSERT_TRUE(LoadGame(f, 2));
    ExpectChosen(f, {Image("pic.jpg")}, Image("pic.jpg"));
    if (HasFatalFailure()) return;  // a table out of step: a drop would write past it
    EXPECT_EQ(f.menu.PageCount, 1);

    Copy("zz.jpg");
    ASSERT_TRUE(ChoosePicture(f, Image("zz.jpg")));
    EXPECT_EQ(f.menu.PictureList, (std::vector<std::string>{Image("pic.jpg"), Image("zz.jpg")}));
    EXPECT_EQ(f.menu.Thumbnails.size(), 2u);
    ScanPictures(f, 1);
    for (int32_t thumbnail : f.menu.Thumbnails) EXPECT_GE(thumbnail, 0);
}

}  // namespace
}  // namespace velmar
