/*
 * Decides where the game reads content and writes the player's files, from the executable's
 * folder, an optional data folder and the user's environment, then makes the writable folders.
 * DecideGamePaths chooses between PortablePaths, where one folder holds everything, and
 * PerUserPaths, where the player's files go under the XDG bases. Whether the folder holds the main
 * archive as a regular file, and what the writable probe says, decide the choice. Every folder in
 * a GamePaths ends with '/'.
 */
#include "core/GamePaths.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace velmar {

namespace fs = std::filesystem;

namespace {

constexpr const char* kArchive = "velmar.dxg";
constexpr const char* kInstalledContent = "../share/velmar/";

std::string WithSlash(std::string folder) {
    // An empty folder means the current one, so names appended to it stay relative instead of
    // becoming absolute.
    if (folder.empty()) return "./";
    if (folder.back() != '/') folder += '/';
    return folder;
}

// Resolves '..' without touching the disk: /usr/bin/ plus ../share/velmar/ becomes
// /usr/share/velmar/.
std::string Lexical(const std::string& folder) { return WithSlash(fs::path(folder).lexically_normal().string()); }

bool HoldsContent(const std::string& folder) {
    std::error_code ec;
    return fs::is_regular_file(folder + kArchive, ec);
}

// An XDG variable counts only when it holds an absolute path.
std::string XdgBase(const std::string& value, const std::string& home, const char* fallback) {
    // A relative value falls back to the home folder: XDG_CONFIG_HOME=cfg with HOME=/home/p gives
    // /home/p/.config/. With no home at all, the base is ./.config/.
    if (!value.empty() && value[0] == '/') return WithSlash(value);
    return WithSlash(home) + fallback;
}

std::string EnvOrEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

}  // namespace

UserFolders UserFoldersFromEnvironment() {
    UserFolders user{EnvOrEmpty("HOME"), EnvOrEmpty("XDG_CONFIG_HOME"), EnvOrEmpty("XDG_DATA_HOME")};
    // Without HOME, the account database supplies the home folder; if the lookup fails or the
    // entry does not fit the buffer, home stays empty.
    if (user.home.empty()) {
        passwd entry{};
        passwd* found = nullptr;
        char buffer[4096];
        if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &found) == 0 && found && found->pw_dir)
            user.home = found->pw_dir;
    }
    return user;
}

GamePaths PortablePaths(const std::string& folder) {
    const std::string dir = WithSlash(folder);
    GamePaths paths;
    paths.content = dir;
    paths.config = dir;
    paths.saves = dir;
    paths.images = dir + "Images/";
    paths.pictureFolders = {paths.images};
    paths.fonts = dir + "fonts/";
    return paths;
}

GamePaths PerUserPaths(const std::string& contentFolder, const UserFolders& user) {
    GamePaths paths;
    paths.content = WithSlash(contentFolder);
    paths.config = XdgBase(user.xdgConfigHome, user.home, ".config/") + "velmar/";
    paths.saves = XdgBase(user.xdgDataHome, user.home, ".local/share/") + "velmar/";
    paths.images = paths.saves + "Images/";
    paths.pictureFolders = {paths.content + "Images/", paths.images};
    paths.fonts = paths.content + "fonts/";
    paths.perUser = true;
    return paths;
}

bool FolderWritable(const std::string& folder) { return access(folder.c_str(), W_OK | X_OK) == 0; }

GamePaths DecideGamePaths(const std::string& executableFolder, const std::optional<std::string>& dataFolder,
                          const UserFolders& user, WritableProbe writable) {
    const std::string exe = WithSlash(executableFolder);
    const std::string installed = Lexical(exe + kInstalledContent);
    std::string content = exe;
    // A given data folder skips the installed-layout check, but it still moves to per-user paths
    // when it holds the archives and cannot be written.
    if (dataFolder)
        content = WithSlash(*dataFolder);
    else if (!HoldsContent(exe) && HoldsContent(installed))
        return PerUserPaths(installed, user);
    // A folder without the archives stays the game folder: loading them
    // reports which file is missing.
    if (HoldsContent(content) && !writable(content)) return PerUserPaths(content, user);
    return PortablePaths(content);
}

std::string PrepareWritableFolders(const GamePaths& paths) {
    for (const std::string& folder : {paths.config, paths.saves, paths.images}) {
        std::error_code ec;
        // create_directories reports no error for a folder that already exists, so the probe
        // catches one that exists but is read-only; the first failing folder ends the loop.
        fs::create_directories(folder, ec);
        if (ec || !FolderWritable(folder))
            return "Cannot write to " + folder + ": settings and saved games will not be kept";
    }
    return {};
}

std::string ExecutableFolder() {
    char path[PATH_MAX];
    // readlink does not end the text with a NUL, so its length n is used; on failure the current
    // folder stands in.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return "./";
    const std::string full(path, static_cast<size_t>(n));
    const auto slash = full.rfind('/');
    return slash == std::string::npos ? "./" : full.substr(0, slash + 1);
}

}  // namespace velmar
