#include "support/TestGame.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

#include "core/FileUtil.h"
#include "display/ImageList.h"
#include "display/WaveCollection.h"

namespace velmar::testing {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("velmar-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> TemporaryFilesIn(const std::filesystem::path& folder, const std::string& of) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (IsTemporaryFileName(name) && name.starts_with(of)) names.push_back(name);
    }
    return names;
}

int RunWithin(unsigned seconds, const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGALRM, SIG_DFL);
        alarm(seconds);
        int result = 255;
        try {
            result = body();
        } catch (...) {}
        std::fflush(nullptr);
        _exit(result);
    }
    if (pid < 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

namespace {
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
void Put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
}  // namespace

std::vector<uint8_t> MakeSilentWave(int milliseconds) {
    const uint32_t rate = 22050;
    const uint32_t samples = rate * static_cast<uint32_t>(milliseconds) / 1000;
    const uint32_t dataBytes = samples * 2;
    std::vector<uint8_t> v = {'R', 'I', 'F', 'F'};
    Put32(v, 36 + dataBytes);
    v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(v, 16);
    Put16(v, 1);
    Put16(v, 1);
    Put32(v, rate);
    Put32(v, rate * 2);
    Put16(v, 2);
    Put16(v, 16);
    v.insert(v.end(), {'d', 'a', 't', 'a'});
    Put32(v, dataBytes);
    v.resize(v.size() + dataBytes, 0);
    return v;
}

void WriteArchives(const std::string& dir, const std::vector<std::string>& imageNames,
                   const std::vector<std::string>& soundNames, int width, int height) {
    TPictureCollection images;
    uint32_t colour = 0x402010;
    for (const auto& name : imageNames) {
        auto& item = images.Add();
        item.SetName(name);
        PictureData picture;
        picture.width = width;
        picture.height = height;
        picture.pixels.assign(static_cast<size_t>(width * height), colour);
        colour += 0x030507;
        item.SetPicture(std::move(picture));
    }
    images.SaveToFile(dir + "velmar.dxg");
    TWaveCollection sounds;
    for (const auto& name : soundNames) {
        auto& item = sounds.Add();
        item.SetName(name);
        item.SetRiffWave(MakeSilentWave());
    }
    sounds.SaveToFile(dir + "sounds.dxg");
}

void WriteShellArchives(const std::string& dir) {
    // Entering any menu screen builds the backdrop, so its images are here too.
    WriteArchives(dir, {"vodivezaved", "background", "piece01", "piece02", "piece03"}, {"vodivezaved"}, 800, 600);
}

TestGame::TestGame(const std::string& dir, uint32_t seed, bool create) : platform("") {
    platform.SetTime(1000);
    form = std::make_unique<TMainForm>(platform, FormOptions{dir, seed, true});
    if (create) form->FormCreate();
}

TestGame::TestGame(const FormOptions& options, bool create) : platform("") {
    platform.SetTime(1000);
    form = std::make_unique<TMainForm>(platform, options);
    if (create) form->FormCreate();
}

void TestGame::Frame(uint32_t ms) {
    platform.Advance(ms);
    form->RunOnce();
}

void TestGame::Frames(int count, uint32_t ms) {
    for (int i = 0; i < count; ++i) Frame(ms);
}

}  // namespace velmar::testing
