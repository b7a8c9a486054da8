/*
 * Test helpers for folders and processes: TempDir makes an empty folder under the system temp
 * directory and removes it on destruction, ReadAll and TemporaryFilesIn inspect what the code
 * under test left there, and RunWithin runs a body in a forked child under an alarm.
 */
#include "support/TempDir.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

#include "core/FileUtil.h"

namespace velmar::testing {

TempDir::TempDir() {
    // The process id and a counter shared by every TempDir of the process keep names distinct,
    // e.g. velmar-test-4242-0, then velmar-test-4242-1.
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("velmar-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    // Anything left under this name by an earlier process with the same pid is cleared first.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports failure instead of throwing, so the destructor does not
    // throw.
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
    // Pending stdio output is flushed before fork so the child cannot write it a second time.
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
    // A normal exit gives body's result; a child ended by SIGALRM gives -SIGALRM.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

}  // namespace velmar::testing
