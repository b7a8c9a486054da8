// Temporary folders, whole files and a time limit for the tests of any layer.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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

// The whole file's bytes; empty when it cannot be read.
std::string ReadAll(const std::filesystem::path& path);

// The names of the temporary files of atomic writes left in the folder (of
// writes to files whose names start with `of`).
std::vector<std::string> TemporaryFilesIn(const std::filesystem::path& folder, const std::string& of = "");

// Runs body in a child process that SIGALRM ends after `seconds`, so that a
// call that blocks fails the test instead of hanging it. Returns body's
// result (0..255), or minus the signal that ended the child.
int RunWithin(unsigned seconds, const std::function<int()>& body);

}  // namespace velmar::testing
