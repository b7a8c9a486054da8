#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>

#include "core/ByteReader.h"
#include "core/ByteWriter.h"
#include "core/FileUtil.h"
#include "support/TestGame.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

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
    EXPECT_EQ(in.Remaining(), 0u);
}

TEST(Bytes, AReadPastTheEndRaisesTheReadersOwnErrorAndMovesNothing) {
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
        EXPECT_LE(in.Position(), 3u) << what;
    }
    // The length byte is read, the characters are not.
    ByteReader in(three, ThrowEnded);
    EXPECT_THROW(in.ShortString(), Ended);
    EXPECT_EQ(in.Position(), 1u);
}

TEST(Bytes, LongStringsAreCutToTheirLengthByteAndSizesArePatchedIn) {
    ByteWriter out;
    out.U32(0);
    out.ShortString(std::string(300, 'x'));
    out.PatchU32(0, static_cast<uint32_t>(out.Size()));
    ByteReader in(out.View(), ThrowEnded);
    EXPECT_EQ(in.U32(), 4u + 1u + 255u);
    EXPECT_EQ(in.ShortString(), std::string(255, 'x'));
    EXPECT_THROW(out.PatchU32(out.Size() - 3, 1), std::out_of_range);
}

TEST(Files, ReadingAWholeFileTellsWhyItFailed) {
    TempDir dir;
    std::ofstream(dir.Path() / "four", std::ios::binary) << "abcd";
    std::ofstream(dir.Path() / "empty", std::ios::binary);
    fs::create_directory(dir.Path() / "folder");
    const struct {
        const char* name;
        size_t limit;
        FileRead result;
        size_t size;
    } cases[] = {
        {"four", 4, FileRead::Done, 4},          {"four", 3, FileRead::TooLarge, 0},
        {"empty", 0, FileRead::Done, 0},         {"missing", 10, FileRead::CannotOpen, 0},
        {"folder", 10, FileRead::CannotRead, 0},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes{9};
        EXPECT_EQ(ReadFileBytes(dir.Str() + c.name, c.limit, bytes), c.result) << c.name << " " << c.limit;
        EXPECT_EQ(bytes.size(), c.size) << c.name << " " << c.limit;
    }
    // A file larger than one read block comes back whole.
    std::vector<uint8_t> big(200000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
    WriteFileAtomically(dir.Str() + "big", big);
    std::vector<uint8_t> read;
    EXPECT_EQ(ReadFileBytes(dir.Str() + "big", big.size(), read), FileRead::Done);
    EXPECT_EQ(read, big);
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
    WriteFileAtomically(mine, std::string("x"), FileSharing::Private);
    struct stat info {};
    ASSERT_EQ(::stat(mine.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);

    EXPECT_THROW(WriteFileAtomically(dir.Str() + "missing/kept.bin", std::string("x")), InOutError);
}

TEST(Files, SlotNumbersHaveTwoDigits) {
    for (const auto& [n, text] : {std::pair{0, "01"}, {1, "01"}, {9, "09"}, {10, "10"}}) EXPECT_EQ(TwoDigits(n), text);
}

}  // namespace
}  // namespace velmar
