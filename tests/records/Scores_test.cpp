/*
 * Tests the score records. It checks ComputeScore against a table of piece counts and times,
 * HighScoreRank and InsertHighScore on a hand-built table, and the strings from FormatPlayTime and
 * PictureNameFromPath. TableOf builds the table the rank tests share, with entries 9 and 10 higher
 * than the rest. That shows ranking and insertion work only on entries 1 to 8.
 */
#include "records/Scores.h"

#include <cctype>
#include <gtest/gtest.h>
#include <string>

#include "display/PictureFormats.h"

namespace velmar {
namespace {

TEST(RecordsScores, ScoreFormula) {
    struct Case {
        uint8_t pieces;
        uint32_t ms;
        uint16_t score;
    };
    const Case cases[] = {
        {16, 120000, 300},
        {9, 30000, 576},
        {25, 95500, 699},
        {64, 600000, 480},
        // Extended precision lands a hair below the whole number here, where
        // a double would round up (288, 1106, 576).
        {16, 125000, 287},
        {9, 15625, 1107},
        {16, 62500, 575},
        {9, 0, 60907},  // no time at all counts as 1 ms: 17296875 in 16 bits
        {9, 1, 60907},
        {64, 1, 34816},  // 288000000 in 16 bits
    };
    // The piece count is cast to int so a uint8_t prints as a number, not as a character.
    for (const Case& c : cases) EXPECT_EQ(ComputeScore(c.pieces, c.ms), c.score) << int(c.pieces) << " " << c.ms;
}

// Fills HighScores from index 1 in the order given and names entry i "p" followed by i. Index 0
// and any entry past the list keep RecordsState's defaults.
RecordsState TableOf(std::initializer_list<uint16_t> scores) {
    RecordsState r;
    int i = 1;
    for (uint16_t s : scores) {
        r.HighScores[static_cast<size_t>(i)].Score = s;
        r.HighScores[static_cast<size_t>(i)].PlayerName = "p" + std::to_string(i);
        ++i;
    }
    return r;
}

TEST(RecordsScores, RankPlacesEqualScoresBelow) {
    const RecordsState r = TableOf({900, 800, 700, 600, 500, 400, 300, 200, 5000, 4000});
    struct Case {
        uint16_t score;
        int rank;
    };
    // Worked: 900 ties entry 1, so it ranks 2. 200 ties entry 8 and would rank 9, which is off the
    // table, so it gives 0. 4500 ranks 1 even though entries 9 and 10 are higher, because only
    // entries 1 to 8 are compared.
    const Case cases[] = {{901, 1}, {900, 2}, {899, 2}, {700, 4}, {201, 8}, {200, 0}, {0, 0}, {4500, 1}};
    for (const Case& c : cases) EXPECT_EQ(HighScoreRank(r, c.score), c.rank) << c.score;
    EXPECT_EQ(HighScoreRank(RecordsState{}, 1), 1) << "an empty table takes any score above 0";
    EXPECT_EQ(HighScoreRank(RecordsState{}, 0), 0);
}

TEST(RecordsScores, InsertShiftsDownAndLeavesNineAndTenAlone) {
    // Ranks 1, 4 and 8 cover the top, the middle and the last place. At rank 8 the old entry 8 is
    // dropped instead of shifted.
    for (int rank : {1, 4, 8}) {
        RecordsState r = TableOf({900, 800, 700, 600, 500, 400, 300, 200, 5000, 4000});
        HighScoreEntry e;
        e.PlayerName = "new";
        e.Score = 999;
        InsertHighScore(r, e, rank);
        for (int i = 1; i <= 8; ++i) {
            const auto& got = r.HighScores[static_cast<size_t>(i)];
            // Above the new entry the names stay put; below it, entry i holds what entry i-1 held.
            const std::string expected = i < rank    ? "p" + std::to_string(i)
                                         : i == rank ? "new"
                                                     : "p" + std::to_string(i - 1);
            EXPECT_EQ(got.PlayerName, expected) << "rank " << rank << " entry " << i;
        }
        EXPECT_EQ(r.HighScores[9].Score, 5000);
        EXPECT_EQ(r.HighScores[9].PlayerName, "p9");
        EXPECT_EQ(r.HighScores[10].Score, 4000);
    }
}

TEST(RecordsScores, TimeColumnAndPictureName) {
    EXPECT_EQ(FormatPlayTime(125000), "2:05");
    EXPECT_EQ(FormatPlayTime(120000), "2:00");
    // 59999 ms gives 0:59, so seconds are truncated, not rounded.
    EXPECT_EQ(FormatPlayTime(59999), "0:59");
    EXPECT_EQ(FormatPlayTime(0), "0:00");
    EXPECT_EQ(PictureNameFromPath("/game/Images/Sunset.jpg"), "Sunset");
    EXPECT_EQ(PictureNameFromPath("Sunset.jpg"), "Sunset");
    EXPECT_EQ(PictureNameFromPath("/x/.jp"), "");
    EXPECT_EQ(PictureNameFromPath("/game/Images/Sunset at sea.jpeg"), "Sunset at sea");
    EXPECT_EQ(PictureNameFromPath("/game/Images/Sunset.JPEG"), "Sunset");
    EXPECT_EQ(PictureNameFromPath("/game/Images/a.b.JPG"), "a.b");
    EXPECT_EQ(PictureNameFromPath("/game/Images/Sunset.png"), "Sunset");
    // A name of no known format loses four characters, whatever they are.
    EXPECT_EQ(PictureNameFromPath("/game/Images/abcdefgh"), "abcd");
    // Every ending of every format the game opens goes whole, in any case.
    for (const PictureFormatInfo& format : PictureFormats())
        for (const std::string_view ending : format.extensions) {
            // An empty ending would leave a path with no ending at all, so it is skipped.
            if (ending.empty()) continue;
            std::string upper(ending);
            // toupper takes the value as unsigned char, since a negative char would be undefined
            // behaviour for it.
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_EQ(PictureNameFromPath("/p/Sunset" + std::string(ending)), "Sunset") << ending;
            EXPECT_EQ(PictureNameFromPath("/p/Sunset" + upper), "Sunset") << upper;
        }
}

}  // namespace
}  // namespace velmar
