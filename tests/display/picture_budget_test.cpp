// Picture bombs: files whose headers promise pictures that would take far
// more memory (or reading) than any photograph, made here at run time. Each
// is opened in a child process with a limited address space, which reports
// whether the picture was refused, how much it read and its peak memory.
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <vector>

#include "display/PictureLoader.h"
#include "display/Png.h"
#include "support/JpegWriter.h"

#if defined(__SANITIZE_ADDRESS__)
#define VELMAR_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMAR_ASAN 1
#endif
#endif

namespace velmar {
namespace {

using Bytes = std::vector<uint8_t>;

std::string TempDir() {
    char name[] = "/tmp/velmar-bombs-XXXXXX";
    const char* made = ::mkdtemp(name);
    return made ? std::string(made) + "/" : std::string("/tmp/");
}

void Write(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

PictureData Flat(int width, int height, uint32_t rgb) {
    PictureData p;
    p.width = width;
    p.height = height;
    p.pixels.assign(static_cast<size_t>(width) * height, rgb);
    return p;
}

// A 1-bit grey interlaced PNG of width x height, all black: a few kilobytes
// on disk for a hundred million pixels.
Bytes InterlacedOneBitPng(int width, int height) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t count) {
            auto* sink = static_cast<Bytes*>(png_get_io_ptr(p));
            sink->insert(sink->end(), data, data + count);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 1, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    const int passes = png_set_interlace_handling(png);
    std::vector<png_byte> row(static_cast<size_t>((width + 7) / 8), 0);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y) png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A small progressive JPEG whose frame header claims width x height (with
// full-size colour, 4:4:4, when `fullColour`), padded with comment segments
// to `fileBytes` so that its size looks honest for so many pixels.
Bytes ProgressiveClaiming(int width, int height, size_t fileBytes, bool fullColour = false) {
    Bytes jpeg = testing::EncodeJpeg(Flat(64, 48, 0x808080), 90, true);
    for (size_t i = 2; i + 9 < jpeg.size(); i += 2 + jpeg[i + 2] * 256u + jpeg[i + 3])
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC2) {
            jpeg[i + 5] = static_cast<uint8_t>(height >> 8), jpeg[i + 6] = static_cast<uint8_t>(height);
            jpeg[i + 7] = static_cast<uint8_t>(width >> 8), jpeg[i + 8] = static_cast<uint8_t>(width);
            if (fullColour) jpeg[i + 11] = 0x11;  // the brightness sampled as the colours are
            break;
        }
    Bytes padding;
    while (padding.size() + jpeg.size() < fileBytes) {
        const Bytes comment{0xFF, 0xFE, 0xFF, 0xFF};
        padding.insert(padding.end(), comment.begin(), comment.end());
        padding.resize(padding.size() + 0xFFFD, 'x');
    }
    jpeg.insert(jpeg.begin() + 2, padding.begin(), padding.end());
    return jpeg;
}

struct ChildReport {
    int outcome = -1;  // 0 refused, 1 decoded, 2 failed otherwise (out of memory)
    long readKb = -1;  // bytes read by the child, in KB
    long peakKb = -1;  // its peak resident memory
};

long ReadCharsKb() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value / 1024;
    return -1;
}

long VirtualKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
    return 0;
}

// Opens the picture as Play does, in a child whose address space may grow
// by `headroomMb` at most.
ChildReport OpenInChild(const std::string& path, long headroomMb) {
    int pipe[2];
    if (::pipe(pipe) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe[0]);
        const rlim_t limit = static_cast<rlim_t>(VirtualKb() + headroomMb * 1024) * 1024;
        const rlimit as{limit, limit};
        ::setrlimit(RLIMIT_AS, &as);
        const long readBefore = ReadCharsKb();
        int outcome = 2;
        try {
            LoadBoardPicture(path);
            outcome = 1;
        } catch (const PictureUnreadable&) {
            outcome = 0;
        } catch (...) {
            outcome = 2;
        }
        const long numbers[2] = {outcome, ReadCharsKb() - readBefore};
        if (::write(pipe[1], numbers, sizeof numbers) != sizeof numbers) ::_exit(3);
        ::_exit(0);
    }
    ::close(pipe[1]);
    long numbers[2] = {-1, -1};
    const bool got = ::read(pipe[0], numbers, sizeof numbers) == sizeof numbers;
    ::close(pipe[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    ChildReport report;
    if (got) report = ChildReport{static_cast<int>(numbers[0]), numbers[1], usage.ru_maxrss};
    return report;
}

struct Bomb {
    const char* name;
    Bytes bytes;
    uint64_t sparseBytes;  // the file is made this long with a hole, when not 0
};

std::vector<Bomb> Bombs() {
    return {
        {"interlaced 1-bit PNG, 10000 x 10000", InterlacedOneBitPng(10000, 10000), 0},
        {"progressive 4:4:4 JPEG claiming 10000 x 10000", ProgressiveClaiming(10000, 10000, 600 << 10, true), 0},
        {"progressive JPEG claiming 100 megapixels", ProgressiveClaiming(12000, 8300, 2 << 20), 0},
        {"4 GiB sparse file with a JPEG signature", testing::EncodeJpeg(Flat(640, 480, 0x336699), 90),
         uint64_t{4} << 30},
    };
}

std::string MakeFile(const std::string& dir, const Bomb& bomb, int k) {
    const std::string path = dir + "bomb" + std::to_string(k) + ".jpg";
    Write(path, bomb.bytes);
    if (bomb.sparseBytes) {
        EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(bomb.sparseBytes)), 0);
    }
    return path;
}

TEST(PictureBudget, BombsAreRefusedFromTheirHeadersWithinMemory) {
    const std::string dir = TempDir();
    const std::vector<Bomb> bombs = Bombs();
    for (size_t k = 0; k < bombs.size(); ++k) {
        const std::string path = MakeFile(dir, bombs[k], static_cast<int>(k));
        // Refused before any large allocation: from the header or the size.
        EXPECT_THROW(ReadPictureFileHeader(path), PictureUnreadable) << bombs[k].name;
        if (!bombs[k].sparseBytes) {
            EXPECT_THROW(DecodeFittedPicture(bombs[k].bytes.data(), bombs[k].bytes.size(), 640, 480), PictureUnreadable)
                << bombs[k].name;
        }
    }
#ifdef VELMAR_ASAN
    GTEST_SKIP() << "The address sanitizer reserves terabytes of address space: no limit on it can be set";
#else
    for (size_t k = 0; k < bombs.size(); ++k) {
        const std::string path = MakeFile(dir, bombs[k], static_cast<int>(k));
        const ChildReport report = OpenInChild(path, 1024);
        EXPECT_EQ(report.outcome, 0) << bombs[k].name;
        EXPECT_LT(report.readKb, 4 << 10) << bombs[k].name;
        EXPECT_LT(report.peakKb, 300 << 10) << bombs[k].name;
    }
#endif
}

TEST(PictureBudget, PicturesWithinTheBudgetStillDecode) {
    const std::string dir = TempDir();
    // A progressive photograph of 2000 x 1500 and an interlaced PNG of
    // 1200 x 900 need whole-picture buffers well within the budget.
    const Bytes jpeg = testing::EncodeJpeg(Flat(2000, 1500, 0x336699), 80, true);
    Write(dir + "progressive.jpg", jpeg);
    const PictureFileInfo info = ReadPictureFileHeader(dir + "progressive.jpg");
    EXPECT_GT(info.header.wholePictureBytes, uint64_t{2000} * 1500);
    EXPECT_EQ(info.fileBytes, jpeg.size());
    EXPECT_EQ(LoadBoardPicture(dir + "progressive.jpg").width, 640);
    const Bytes png = InterlacedOneBitPng(1200, 900);
    Write(dir + "interlaced.png", png);
    EXPECT_EQ(ReadPictureFileHeader(dir + "interlaced.png").header.wholePictureBytes, uint64_t{4} * 1200 * 900);
    const PictureData shown = LoadBoardPicture(dir + "interlaced.png");
    EXPECT_EQ(shown.width, 640);
    EXPECT_EQ(shown.At(10, 10), 0u);
}

TEST(PictureBudget, OnlyRegularFilesAreOpened) {
    const std::string dir = TempDir();
    // A pipe with no writer: a plain open would wait for one for good.
    ASSERT_EQ(::mkfifo((dir + "pipe.jpg").c_str(), 0600), 0);
    EXPECT_THROW(ReadPictureFileHeader(dir + "pipe.jpg"), PictureUnreadable);
    EXPECT_THROW(LoadBoardPicture(dir + "pipe.jpg"), PictureUnreadable);
    EXPECT_THROW(LoadBoardPicture(dir), PictureUnreadable);
    EXPECT_THROW(LoadBoardPicture(dir + "missing.jpg"), PictureUnreadable);
    EXPECT_THROW(LoadBoardPicture("/dev/zero"), PictureUnreadable);
}

}  // namespace
}  // namespace velmar
