// A fresh game on the headless platform, in a temporary game folder with
// small archives made by the test itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "platform/HeadlessPlatform.h"

namespace velmar::testing {

// A temporary folder removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::string Str() const { return path_.string() + "/"; }

private:
    std::filesystem::path path_;
};

// The names of the temporary files of atomic writes left in the folder (of
// writes to files whose names start with `of`).
// The whole file's bytes; empty when it cannot be read.
std::string ReadAll(const std::filesystem::path& path);

std::vector<std::string> TemporaryFilesIn(const std::filesystem::path& folder, const std::string& of = "");

// Runs body in a child process that SIGALRM ends after `seconds`, so that a
// call that blocks fails the test instead of hanging it. Returns body's
// result (0..255), or minus the signal that ended the child.
int RunWithin(unsigned seconds, const std::function<int()>& body);

// A RIFF WAVE file of silence, 16-bit mono.
std::vector<uint8_t> MakeSilentWave(int milliseconds = 50);

// Writes velmar.dxg holding one plain image per name (each width x height of
// a flat colour) and sounds.dxg holding one short sound per name.
void WriteArchives(const std::string& dir, const std::vector<std::string>& imageNames,
                   const std::vector<std::string>& soundNames, int width = 16, int height = 16);

// The names the shell itself needs: the intro's logo and sound, and the
// menu backdrop that SetScreen builds for every menu screen.
void WriteShellArchives(const std::string& dir);

// A started game: the form's constructor and FormCreate have run.
struct TestGame {
    explicit TestGame(const std::string& dir, uint32_t seed = 1234, bool create = true);
    // A game with folders and start-up pictures of the test's own.
    explicit TestGame(const FormOptions& options, bool create = true);
    HeadlessPlatform platform;
    std::unique_ptr<TMainForm> form;
    // Advances the clock by ms and runs one pass of the loop.
    void Frame(uint32_t ms = 16);
    void Frames(int count, uint32_t ms = 16);
};

}  // namespace velmar::testing
