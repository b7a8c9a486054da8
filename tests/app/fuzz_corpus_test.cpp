// The fuzzers' committed corpus, every file read again by the reader it was
// found for: each must give a value or a clear error. Run in the sanitizer
// build too, this keeps what the fuzzers once reached from breaking quietly.
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/RecordsState.h"
#include "core/Settings.h"
#include "display/Dib.h"
#include "display/ImageList.h"
#include "display/Jpeg.h"
#include "display/PictureLoader.h"
#include "display/WaveCollection.h"
#include "records/Config.h"
#include "records/ResumeFile.h"
#include "records/SettingsFile.h"
#include "records/SlotFile.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Reads the whole file through istreambuf_iterator in binary mode, so every byte arrives
// unchanged. A file that cannot be opened gives an empty vector.
Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FuzzCorpus, EveryFileGivesAValueOrAClearError) {
    // Each entry pairs a corpus subfolder with the reader it was found for. The round-trip entries
    // encode whatever they decoded, so each writer also runs on values that came from fuzzed
    // input.
    const std::pair<const char*, std::function<void(const Bytes&)>> readers[] = {
        {"image_archive", [](const Bytes& b) { TDXImageList().Items().LoadFromMemory(b); }},
        {"sound_archive", [](const Bytes& b) { TWaveCollection().LoadFromMemory(b); }},
        {"dib", [](const Bytes& b) { (void)DecodeDib(b.data(), b.size()); }},
        {"jpeg", [](const Bytes& b) { (void)DecodeJpegScaled(b.data(), b.size(), 8); }},
        {"picture",
         [](const Bytes& b) {
             (void)DecodeFittedPicture(b.data(), b.size(), 640, 480);
             (void)DecodeThumbnailSource(b.data(), b.size(), 128, 128);
         }},
        {"config",
         [](const Bytes& b) {
             Settings settings;
             RecordsState records;
             // The writer runs only when ReadConfig reports success, so it only ever sees values
             // the reader accepted.
             if (ReadConfig(std::string(b.begin(), b.end()), settings, records)) (void)ConfigBytes(settings, records);
         }},
        {"slot_file", [](const Bytes& b) { (void)EncodeSavedGame(DecodeSavedGame(b)); }},
        {"resume_file", [](const Bytes& b) { (void)EncodeResumedGame(DecodeResumedGame(b)); }},
        {"settings_file",
         [](const Bytes& b) {
             // The file is read, written, read again and written again. The values must survive
             // and the second write must match the first byte for byte, so one save settles the
             // file.
             const SettingsRead read = ReadSettings(std::string(b.begin(), b.end()));
             const std::string bytes = SettingsBytes(read.values, read.lines);
             const SettingsRead again = ReadSettings(bytes);
             EXPECT_EQ(again.values.RepeatMusic, read.values.RepeatMusic);
             EXPECT_EQ(SettingsBytes(again.values, again.lines), bytes);
         }},
    };
    // The corpus sits beside the test data folder, at the parent of VELMAR_TEST_DATA_DIR, then
    // fuzz/corpus/<reader name>.
    const fs::path corpus = fs::path(VELMAR_TEST_DATA_DIR).parent_path() / "fuzz" / "corpus";
    for (const auto& [name, read] : readers) {
        size_t files = 0, read_whole = 0;
        for (const auto& entry : fs::directory_iterator(corpus / name)) {
            ++files;
            const Bytes bytes = ReadBytes(entry.path());
            // A std::runtime_error counts as the clear error and passes. Any other std::exception
            // fails the test and names the file, while a throw not derived from std::exception
            // ends the whole test.
            try {
                read(bytes);
                ++read_whole;
            } catch (const std::runtime_error&) {
            } catch (const std::exception& e) {
                ADD_FAILURE() << name << "/" << entry.path().filename().string() << ": " << e.what();
            }
        }
        // An empty folder would let a reader pass without ever running, so at least one file is
        // required.
        EXPECT_GT(files, 0u) << name;
        // If every file throws, the valid seeds are gone, and the corpus then tests only the error
        // paths.
        EXPECT_GT(read_whole, 0u) << name << ": not one file of the corpus reads, the seeds are gone";
    }
}

}  // namespace
}  // namespace velmar
