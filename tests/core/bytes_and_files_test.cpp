/*
 * Tests for the byte writer and reader and for the file helpers. The reader gets an end callback
 * for reads past the data, and the tests check which error it raises and where it stops. The file
 * tests cover whole and partial reads with their result codes, which include folders, pipes,
 * devices and links, along with atomic writes that never write through a link, numbered damaged
 * copies and removal of stale temporary files. Pipes are made with mkfifo, and pipe reads run in a
 * child process with a time limit.
 */
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>

#include "core/ByteReader.h"
#include "core/ByteWriter.h"
#include "core/FileUtil.h"
#include "support/TempDir.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// A type of its own, so each test can tell the reader's end callback fired and not some other
// error; ThrowEnded is that callback and never returns.
struct Ended : std::runtime_error {
    Ended() : std::runtime_error("ended") {}
};
[[noreturn]] void ThrowEnded() { throw Ended(); }

TEST(Bytes, NumbersAndStringsAreLittleEndianAndReadBackAsWritten) {
    ByteWriter out;
    out.U8(0x01);
    out.U16(0x0302);
    out.U32(0x07060504);
    out.I16(-2);
    out.I32(-3);
    out.U64(0x0F0E0D0C0B0A0908);
    out.ShortString("ab");
    out.Zeros(2);
    // Little-endian: 0x0302 gives 02 03, -2 as I16 gives FE FF, -3 as I32 gives FD FF FF FF, and
    // "ab" gives its length byte 2 then the characters. That is 26 bytes in all.
    const std::vector<uint8_t> expected{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xFE, 0xFF, 0xFD, 0xFF, 0xFF, 0xFF,
                                        0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 2,    'a',  'b',  0,    0};
    ASSERT_EQ(out.View(), expected);

    ByteReader in(expected, ThrowEnded);
    EXPECT_EQ(in.U8(), 0x01);
    EXPECT_EQ(in.U16(), 0x0302);
    EXPECT_EQ(in.U32(), 0x07060504u);
    EXPECT_EQ(in.I16(), -2);
    EXPECT_EQ(in.I32(), -3);
    EXPECT_EQ(in.U64(), 0x0F0E0D0C0B0A0908u);
    EXPECT_EQ(in.ShortString(), "ab");
    in.Skip(2);
    // Nothing is left over, so the reader used exactly as many bytes as the writer wrote.
    EXPECT_EQ(in.Remaining(), 0u);
}

TEST(Bytes, AReadPastTheEndRaisesTheReadersOwnErrorAndMovesNothing) {
    // The first byte is a length of 5, but only two characters follow.
    const std::vector<uint8_t> three{5, 'a', 'b'};
    const std::vector<std::pair<const char*, std::function<void(ByteReader&)>>> reads{
        {"U16 of one byte", [](ByteReader& in) { in.Skip(2), in.U16(); }},
        {"U32 of three bytes", [](ByteReader& in) { in.U32(); }},
        {"a string longer than the rest", [](ByteReader& in) { in.ShortString(); }},
        {"characters past the end", [](ByteReader& in) { in.Chars(4); }},
        {"a peek at the end", [](ByteReader& in) { in.Skip(3), in.Peek(); }},
        {"a huge count", [](ByteReader& in) { in.Take(SIZE_MAX); }},
    };
    for (const auto& [what, read] : reads) {
        ByteReader in(three, ThrowEnded);
        EXPECT_THROW(read(in), Ended) << what;
        // Whatever the read, a failed read leaves the position no further than the end of the
        // data.
        EXPECT_LE(in.Position(), 3u) << what;
    }
    // The length byte is read, the characters are not.
    ByteReader in(three, ThrowEnded);
    EXPECT_THROW(in.ShortString(), Ended);
    EXPECT_EQ(in.Position(), 1u);
}

TEST(Bytes, LongStringsAreCutToTheirLengthByteAndSizesArePatchedIn) {
    ByteWriter out;
    // The U32 of zero holds a place for the size, which is written into it once the size is known.
    out.U32(0);
    out.ShortString(std::string(300, 'x'));
    out.PatchU32(0, static_cast<uint32_t>(out.Size()));
    ByteReader in(out.View(), ThrowEnded);
    // The 300 characters are cut to 255 to fit one length byte: 4 + 1 + 255 = 260.
    EXPECT_EQ(in.U32(), 4u + 1u + 255u);
    EXPECT_EQ(in.ShortString(), std::string(255, 'x'));
    // Patching four bytes where only three remain is refused.
    EXPECT_THROW(out.PatchU32(out.Size() - 3, 1), std::out_of_range);
}

// Reads a file whole as text; a file that cannot be opened gives an empty string.
std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each read runs in a child process that an alarm ends, so a read that
// waits on a pipe fails the case instead of hanging the tests.
TEST(Files, ReadingAWholeFileTellsWhyItFailedAndNeverWaitsOnAPipe) {
    TempDir dir;
    std::ofstream(dir.Path() / "four", std::ios::binary) << "abcd";
    std::ofstream(dir.Path() / "empty", std::ios::binary);
    fs::create_directory(dir.Path() / "folder");
    ASSERT_EQ(::mkfifo((dir.Str() + "pipe").c_str(), 0644), 0);
    fs::create_symlink(dir.Path() / "four", dir.Path() / "link to four");
    fs::create_symlink(dir.Path() / "pipe", dir.Path() / "link to pipe");
    using Read = FileRead (*)(const std::string&, size_t, std::vector<uint8_t>&);
    const struct {
        const char* name;
        Read read;
        size_t limit;
        FileRead result;
        const char* bytes;
    } cases[] = {
        {"four", ReadFileBytes, 4, FileRead::Done, "abcd"},
        {"four", ReadFileBytes, 3, FileRead::TooLarge, ""},
        {"four", ReadFileStart, 3, FileRead::Done, "abc"},
        {"four", ReadFileStart, 9, FileRead::Done, "abcd"},
        {"empty", ReadFileBytes, 0, FileRead::Done, ""},
        {"missing", ReadFileBytes, 10, FileRead::CannotOpen, ""},
        {"folder", ReadFileBytes, 10, FileRead::CannotRead, ""},
        {"folder", ReadFileStart, 10, FileRead::CannotRead, ""},
        {"pipe", ReadFileBytes, 10, FileRead::CannotRead, ""},
        {"pipe", ReadFileStart, 10, FileRead::CannotRead, ""},
        {"link to four", ReadFileBytes, 10, FileRead::Done, "abcd"},
        {"link to pipe", ReadFileBytes, 10, FileRead::CannotRead, ""},
        {"/dev/zero", ReadFileStart, 10, FileRead::CannotRead, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.limit));
        // Names that start with '/' are used as absolute paths; all others are looked up in the
        // temporary folder.
        const std::string path = c.name[0] == '/' ? std::string(c.name) : dir.Str() + c.name;
        // The child's answer: the result, whether the bytes matched, and
        // whether the file counts as readable.
        const int got = testing::RunWithin(5, [&] {
            // The vector starts as {9}, so a case whose expected bytes are empty only matches if
            // the read function cleared it, on failure too.
            std::vector<uint8_t> bytes{9};
            const FileRead result = c.read(path, c.limit, bytes);
            const bool same = std::string(bytes.begin(), bytes.end()) == c.bytes;
            // One int carries three answers: the result times 4, plus 2 if the bytes matched, plus
            // 1 if the file counts as readable. Only Done and TooLarge count as readable, so a
            // folder, a pipe or /dev/zero must not.
            return static_cast<int>(result) * 4 + (same ? 2 : 0) + (FileExistsReadable(path) ? 1 : 0);
        });
        const bool readable = c.result == FileRead::Done || c.result == FileRead::TooLarge;
        EXPECT_EQ(got, static_cast<int>(c.result) * 4 + 2 + (readable ? 1 : 0))
            << "(a negative number is the signal that ended a wait)";
    }
    // A file larger than one read block comes back whole.
    std::vector<uint8_t> big(200000);
    // A byte pattern that changes along the file, so a block that is misplaced or repeated shows
    // up; 70000 bytes cuts partway through.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
    WriteFileAtomically(dir.Str() + "big", big);
    std::vector<uint8_t> read;
    EXPECT_EQ(ReadFileBytes(dir.Str() + "big", big.size(), read), FileRead::Done);
    EXPECT_EQ(read, big);
    EXPECT_EQ(ReadFileStart(dir.Str() + "big", 70000, read), FileRead::Done);
    EXPECT_EQ(read, std::vector<uint8_t>(big.begin(), big.begin() + 70000));
}

// A crafted folder holds links to a file outside; no write of the game may
// change it, whatever name the link takes.
TEST(Files, NoWriteOrSettingAsideGoesThroughALink) {
    TempDir dir;
    const fs::path outside = dir.Path() / "outside";
    fs::create_directory(outside);
    fs::create_directory(dir.Path() / "game");
    const std::string game = dir.Str() + "game/";
    struct Case {
        const char* what;
        std::string linkName;  // in the game folder, to outside/<linkName>
        std::function<void()> act;
    };
    // Each link sits in the game folder under a name the helper being tested might write or move
    // to, and points to a file outside holding "precious".
    const std::vector<Case> cases = {
        {"at the old fixed temporary name", "velmar.cfg.tmp",
         [&] { WriteFileAtomically(game + "velmar.cfg", std::string("written")); }},
        {"at the process's old temporary name", "cache.png." + std::to_string(::getpid()) + ".tmp",
         [&] { WriteFileAtomically(game + "cache.png", std::string("written"), FileSharing::Private); }},
        {"at the target", "puzzle01.sav", [&] { WriteFileAtomically(game + "puzzle01.sav", std::string("written")); }},
        {"at the damaged copy's name", "resume.sav.damaged",
         [&] {
             std::ofstream(game + "resume.sav") << "damaged";
             // The link already takes the plain damaged name, so the copy goes to the next number
             // instead.
             EXPECT_EQ(SetAsideDamaged(game + "resume.sav", ".damaged"), "resume.sav.damaged.1");
             EXPECT_EQ(Contents(game + "resume.sav.damaged.1"), "damaged");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(outside / c.linkName) << "precious";
        fs::create_symlink(outside / c.linkName, game + c.linkName);
        c.act();
        EXPECT_EQ(Contents(outside / c.linkName), "precious");
        // The outside file must still be a regular file with its old contents, and no temporary
        // file may be left in the game folder.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(outside / c.linkName)));
        EXPECT_TRUE(testing::TemporaryFilesIn(game).empty());
    }
    // The written files are the game's own, the link at the target replaced.
    EXPECT_EQ(Contents(game + "velmar.cfg"), "written");
    // A link at the target is replaced by a file of the game's own.
    EXPECT_FALSE(fs::is_symlink(game + "puzzle01.sav"));
    EXPECT_EQ(Contents(game + "puzzle01.sav"), "written");
}

TEST(Files, DamagedCopiesAreKeptBesideEarlierOnesUpToTen) {
    TempDir dir;
    const std::string path = dir.Str() + "velmar.cfg";
    for (int i = 0; i < MaxDamagedCopies + 2; ++i) {
        std::ofstream(path) << "damage " << i;
        // The first copy takes the plain name and later ones take .1 onward, capped at
        // MaxDamagedCopies - 1. So copies 10 and 11 both land on .damaged.9, and the folder holds
        // 10 entries.
        const std::string expected =
            i == 0 ? "velmar.cfg.damaged" : "velmar.cfg.damaged." + std::to_string(std::min(i, MaxDamagedCopies - 1));
        EXPECT_EQ(SetAsideDamaged(path, ".damaged"), expected);
        EXPECT_FALSE(fs::exists(path));
    }
    EXPECT_EQ(Contents(path + ".damaged"), "damage 0");
    EXPECT_EQ(Contents(path + ".damaged.8"), "damage 8");
    // The newest takes the last name; the ones before stay as they were.
    EXPECT_EQ(Contents(path + ".damaged.9"), "damage 11");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), MaxDamagedCopies);
    // Nothing that is not a file is moved.
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    EXPECT_EQ(SetAsideDamaged(path, ".other"), "");
    EXPECT_EQ(SetAsideDamaged(dir.Str() + "missing", ".damaged"), "");
    EXPECT_TRUE(fs::is_fifo(path));
}

TEST(Files, OnlyTheGamesOwnStaleTemporaryFilesAreRemoved) {
    TempDir dir;
    std::ofstream(dir.Path() / "outside") << "precious";
    fs::create_directory(dir.Path() / "game");
    const fs::path game = dir.Path() / "game";
    const std::string mark(TemporaryFileMark);
    // Only two entries go: the file with six characters after the mark and the link with six after
    // it. Five characters, seven, a hyphen, no prefix before the mark, and a folder all stay.
    for (const std::string& name : std::vector<std::string>{
             "velmar.cfg" + mark + "a1B2c3", "velmar.cfg", "velmar.cfg.tmp", "velmar.cfg" + mark + "a1B2c",
             "velmar.cfg" + mark + "a1B2c3d", "velmar.cfg" + mark + "a1-2c3", mark + "a1B2c3", "notes.txt"})
        std::ofstream(game / name) << "x";
    fs::create_symlink(dir.Path() / "outside", game / ("resume.sav" + mark + "QQQQQQ"));
    fs::create_directory(game / ("folder" + mark + "abcdef"));
    EXPECT_EQ(RemoveStaleTemporaryFiles(game.string()), 2u);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(game)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = {mark + "a1B2c3",
                                         "folder" + mark + "abcdef",
                                         "notes.txt",
                                         "velmar.cfg",
                                         "velmar.cfg.tmp",
                                         "velmar.cfg" + mark + "a1-2c3",
                                         "velmar.cfg" + mark + "a1B2c",
                                         "velmar.cfg" + mark + "a1B2c3d"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    // Removing the link must not touch the file it points to.
    EXPECT_EQ(Contents(dir.Path() / "outside"), "precious");
    // A missing folder removes nothing and raises no error.
    EXPECT_EQ(RemoveStaleTemporaryFiles(dir.Str() + "missing"), 0u);
}

TEST(Files, AnAtomicWriteReplacesTheFileAndLeavesNoTemporaryFile) {
    TempDir dir;
    const std::string path = dir.Str() + "kept.bin";
    WriteFileAtomically(path, std::string("old"));
    WriteFileAtomically(path, std::string("new"));
    std::vector<uint8_t> bytes;
    ASSERT_EQ(ReadFileBytes(path, 100, bytes), FileRead::Done);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");

    const std::string mine = dir.Str() + "mine.png";
    // A private write leaves the file readable and writable by its owner only, and the count of 2
    // shows no temporary file is left beside the two written files.
    WriteFileAtomically(mine, std::string("x"), FileSharing::Private);
    struct stat info {};
    ASSERT_EQ(::stat(mine.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);

    // A missing parent folder fails with InOutError.
    EXPECT_THROW(WriteFileAtomically(dir.Str() + "missing/kept.bin", std::string("x")), InOutError);
    // A folder at the name refuses the file; nothing is left of the attempt.
    fs::create_directories(dir.Path() / "taken" / "inside");
    EXPECT_THROW(WriteFileAtomically(dir.Str() + "taken", std::string("x")), InOutError);
    EXPECT_TRUE(fs::is_directory(dir.Path() / "taken" / "inside"));
    EXPECT_TRUE(testing::TemporaryFilesIn(dir.Path()).empty());
}

TEST(Files, SlotNumbersHaveTwoDigits) {
    // Slot 0 is written as "01", the same as slot 1.
    for (const auto& [n, text] : {std::pair{0, "01"}, {1, "01"}, {9, "09"}, {10, "10"}}) EXPECT_EQ(TwoDigits(n), text);
}

}  // namespace
}  // namespace velmar
