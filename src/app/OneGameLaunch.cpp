#include "app/OneGameLaunch.h"

#include <filesystem>
#include <thread>

namespace velmar {

namespace {

// Takes every lock; false when another copy holds one (then none is kept).
bool TakeLocks(const GamePaths& paths, std::vector<FolderLock>& locks) {
    locks.clear();
    std::vector<std::string> folders = {paths.config};
    if (paths.saves != paths.config) folders.push_back(paths.saves);
    for (const std::string& folder : folders) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        FolderLock lock(folder);
        if (lock.state() == FolderLock::State::Busy) {
            locks.clear();
            return false;
        }
        // A folder where no lock can be made is one where nothing is kept.
        if (lock.state() == FolderLock::State::Held) locks.push_back(std::move(lock));
    }
    return true;
}

}  // namespace

GameClaim ClaimGameFiles(const GamePaths& paths, const std::vector<std::string>& pictures,
                         std::chrono::milliseconds wait) {
    GameClaim claim;
    if (TakeLocks(paths, claim.locks)) return claim;
    const std::string running = "Velmar 4000 is already running (its files are in " + paths.config + ")";
    if (pictures.empty()) {
        claim.outcome = GameClaim::Outcome::AlreadyRunning;
        claim.message = running;
        return claim;
    }
    // The running copy has another working folder.
    std::vector<std::string> absolute;
    for (const std::string& picture : pictures) {
        std::error_code ec;
        const auto path = std::filesystem::absolute(picture, ec);
        absolute.push_back(ec ? picture : path.lexically_normal().string());
    }
    const std::string request = HandPicturesOver(paths.config, absolute);
    if (request.empty()) {
        claim.outcome = GameClaim::Outcome::AlreadyRunning;
        claim.message = running + "; the pictures could not be handed to it";
        return claim;
    }
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (RequestTaken(request)) break;
        if (TakeLocks(paths, claim.locks)) {
            // The running copy left without taking them: this one opens them.
            WithdrawRequest(request);
            return claim;
        }
        if (std::chrono::steady_clock::now() >= until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    claim.outcome = GameClaim::Outcome::HandedOver;
    claim.message = RequestTaken(request) ? "The pictures were handed to the running game"
                                          : "The pictures wait for the running game to take them";
    return claim;
}

}  // namespace velmar
