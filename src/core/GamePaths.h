// Where the game reads its content and writes the player's files.
//
// One binary lives two ways, decided from the executable's own folder:
//  - portable: the folder holds the archives and can be written (the build's
//    game folder, an unpacked copy): everything is read and written there;
//  - per user: the executable sits in a bin/ beside share/velmar/ (an
//    installed copy, wherever its prefix), or a portable folder cannot be
//    written: the content is read from there and the player's files go to
//    the XDG folders, the configuration to $XDG_CONFIG_HOME/velmar/, saved
//    games and the player's own pictures to $XDG_DATA_HOME/velmar/.
// The environment is read once at start-up into UserFolders, so tests decide
// paths with folders of their own.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velmar {

// Every folder ends with '/'.
struct GamePaths {
    std::string content;  // velmar.dxg, sounds.dxg, Music/, the game's own Images/
    std::string config;   // velmar.cfg
    std::string saves;    // puzzle01.sav ... and whatever is kept beside them
    std::string images;   // the player's own pictures; pictures opened with the game are copied here
    std::vector<std::string> pictureFolders;  // searched for the pictures offered, in this order
    std::string fonts;                        // the game folder's own fonts, looked at before the system's
    bool perUser = false;
};

// The parts of the environment the decision needs.
struct UserFolders {
    std::string home;           // $HOME, or the account's home folder
    std::string xdgConfigHome;  // as set; empty or relative means the default
    std::string xdgDataHome;
};

// Reads HOME, XDG_CONFIG_HOME and XDG_DATA_HOME. Called once, at start-up.
UserFolders UserFoldersFromEnvironment();

// Everything in one writable folder (a portable game folder).
GamePaths PortablePaths(const std::string& folder);

// Content from contentFolder, the player's files in the XDG folders.
GamePaths PerUserPaths(const std::string& contentFolder, const UserFolders& user);

// True when files can be made in the folder (not on read-only media, not
// denied to this user).
bool FolderWritable(const std::string& folder);
using WritableProbe = bool (*)(const std::string& folder);

// The folder of the executable decides; dataFolder (--data) stands for it as
// a portable folder when given. A folder holding the archives is portable
// when `writable` says so, else its content is played per user.
GamePaths DecideGamePaths(const std::string& executableFolder, const std::optional<std::string>& dataFolder,
                          const UserFolders& user, WritableProbe writable = FolderWritable);

// Makes the folders the game writes into (the player's Images/ among them).
// Returns an empty text when they can be written, else the notice telling
// the player that nothing will be kept.
std::string PrepareWritableFolders(const GamePaths& paths);

// The folder of the running executable, from /proc/self/exe.
std::string ExecutableFolder();

}  // namespace velmar
