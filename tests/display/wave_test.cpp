/*
 * Checks the RIFF WAVE reader and the sound archive built on the component stream. MakeWave
 * assembles a small PCM file by hand with surrounding chunks the reader must skip or drop. Damaged
 * waves must raise one fixed message. Archives must round-trip their flags and data, find names
 * regardless of case, and empty themselves on any truncation, but keep their contents when the
 * file cannot be opened.
 */
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "display/ComponentStream.h"
#include "display/DisplayErrors.h"
#include "display/WaveCollection.h"

namespace velmar {
namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low n bytes of v, least significant first.
void Put(Bytes& b, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Tag(Bytes& b, const char* id) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(id[i]));
}

// 16-bit mono PCM at 8000 Hz with `samples` samples, and an extra chunk
// before the data and one after it.
Bytes MakeWave(uint32_t samples) {
    Bytes b;
    Tag(b, "RIFF");
    Put(b, 0, 4);
    Tag(b, "WAVE");
    Tag(b, "fmt ");
    // The format chunk holds PCM (1), one channel, 8000 Hz, 16000 bytes a second (8000 x 2),
    // 2-byte blocks and 16 bits.
    Put(b, 16, 4);
    Put(b, 1, 2);
    Put(b, 1, 2);
    Put(b, 8000, 4);
    Put(b, 16000, 4);
    Put(b, 2, 2);
    Put(b, 16, 2);
    Tag(b, "LIST");
    Put(b, 3, 4);
    // Chunks are padded to an even length, so a 3-byte chunk occupies 4.
    b.insert(b.end(), {1, 2, 3, 0});  // odd length, padded
    Tag(b, "data");
    Put(b, samples * 2, 4);
    for (uint32_t i = 0; i < samples * 2; ++i) b.push_back(static_cast<uint8_t>(i));
    Tag(b, "junk");
    Put(b, 0, 4);
    // The RIFF size counts everything after its own 8 bytes and is patched once the length is
    // known.
    const uint32_t size = static_cast<uint32_t>(b.size() - 8);
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(size >> (8 * i));
    return b;
}

TEST(DisplayWave, ParsesTheFormatAndStopsAtTheEndOfTheData) {
    const Bytes wave = MakeWave(800);
    TWaveFormat f;
    // The 1600 data bytes at 16000 bytes a second give 100 ms. The 8-byte chunk after the data is
    // dropped, and the kept RIFF size is rewritten to match.
    const Bytes kept = ParseRiffWave(wave.data(), wave.size(), f);
    EXPECT_EQ(f.channels, 1);
    EXPECT_EQ(f.rate, 8000);
    EXPECT_EQ(f.bits, 16);
    EXPECT_EQ(f.dataBytes, 1600u);
    EXPECT_EQ(f.LengthMs(), 100u);
    EXPECT_EQ(kept.size(), wave.size() - 8);  // the trailing chunk is dropped
    EXPECT_EQ(kept[4] | (kept[5] << 8), static_cast<int>(kept.size() - 8));
}

TEST(DisplayWave, DamagedWavesAreInvalid) {
    const Bytes good = MakeWave(10);
    Bytes notRiff = good;
    notRiff[0] = 'X';
    Bytes notWave = good;
    notWave[8] = 'X';
    Bytes longData = good;
    // After the data come its 20 bytes and the 8-byte trailing chunk, so this is the low byte of
    // the data length; 255 then runs past the file.
    longData[good.size() - 8 - 20 - 4] = 0xFF;  // data length byte
    const std::pair<const char*, Bytes> cases[] = {
        {"not RIFF", notRiff},
        {"not WAVE", notWave},
        {"no chunks", Bytes(good.begin(), good.begin() + 12)},
        {"data longer than the file", longData},
        {"cut inside the data", Bytes(good.begin(), good.end() - 20)},
    };
    // Every damaged form must throw the same wave error; returning normally is a failure.
    for (const auto& [what, bytes] : cases) {
        TWaveFormat f;
        try {
            ParseRiffWave(bytes.data(), bytes.size(), f);
            ADD_FAILURE() << what;
        } catch (const EWaveError& e) {
            EXPECT_STREQ(e.what(), "Wave is invalid") << what;
        }
    }
}

TEST(DisplayWave, ArchiveRoundTripAndFind) {
    TWaveCollection out;
    auto& click = out.Add();
    click.SetName("click");
    click.SetRiffWave(MakeWave(40));
    auto& loop = out.Add();
    loop.SetName("Applause");
    loop.Looped = true;
    loop.MaxPlayingCount = 3;
    loop.SetRiffWave(MakeWave(80));
    const Bytes bytes = out.SaveToMemory();

    TWaveCollection in;
    in.LoadFromMemory(bytes);
    ASSERT_EQ(in.Count(), 2);
    // The name search ignores case: "APPLAUSE" finds "Applause". Its 80 samples of 2 bytes give
    // 160 data bytes.
    const auto& a = in.Find("APPLAUSE");
    EXPECT_TRUE(a.Looped);
    EXPECT_EQ(a.MaxPlayingCount, 3);
    EXPECT_EQ(a.RiffWave(), loop.RiffWave());
    EXPECT_EQ(a.DataBytes(), 160u);
    EXPECT_FALSE(in.Find("click").Looped);
    EXPECT_EQ(in.Find("click").MaxPlayingCount, 0);
    try {
        // A missing name throws a collection error naming it, rather than returning anything.
        in.Find("boom");
        FAIL();
    } catch (const ECollectionError& e) {
        EXPECT_STREQ(e.what(), "Wave 'boom' not found");
    }
    // Truncated anywhere: an error and an empty collection.
    for (size_t n = 0; n < bytes.size(); n += 3) {
        try {
            in.LoadFromMemory(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)));
            ADD_FAILURE() << n;
        } catch (const std::runtime_error&) {}
        ASSERT_EQ(in.Count(), 0);
    }
    // An image archive is not a sound archive.
    TComponentStream images;
    // An image archive's class name is refused.
    images.className = "TPictureCollectionComponent";
    EXPECT_THROW(in.LoadFromMemory(WriteComponentStream(images)), EStreamError);
}

TEST(DisplayWave, AFileThatCannotBeOpenedClearsNothing) {
    TWaveCollection waves;
    waves.Add().SetName("kept");
    // Opening fails before anything is cleared, so the existing sound stays.
    EXPECT_THROW(waves.LoadFromFile("/nonexistent/sounds.dxg"), EStreamError);
    EXPECT_EQ(waves.Count(), 1);
}

TEST(DisplayWave, ABlockWithItsOwnLengthIsAccepted) {
    const Bytes wave = MakeWave(20);
    Bytes block;
    // The wave is stored behind a 4-byte length of its own; its 20 samples give 40 data bytes.
    Put(block, static_cast<uint32_t>(wave.size()), 4);
    block.insert(block.end(), wave.begin(), wave.end());
    TComponentStream stream;
    stream.className = "TWaveCollectionComponent";
    TStreamValue list;
    list.tag = vaCollection;
    list.items.push_back({{"Name", StringValue("bell")}, {"Wave.WAVE", BinaryValue(block)}});
    stream.properties.push_back({"List", list});
    TWaveCollection in;
    in.LoadFromMemory(WriteComponentStream(stream));
    EXPECT_EQ(in.Find("bell").DataBytes(), 40u);
}

}  // namespace
}  // namespace velmar
