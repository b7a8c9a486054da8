// The game's entry: read the command line, decide the folders, start, run
// the loop, put the volumes back.
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/MainForm.h"
#include "app/OneGameLaunch.h"
#include "core/GamePaths.h"
#include "platform/LeaveSignals.h"
#include "platform/SdlPlatform.h"
#include "records/PictureFiles.h"
#include "records/ThumbnailCache.h"

#ifndef VELMAR_VERSION
#error "VELMAR_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace {

int Refuse(const std::string& problem) {
    std::cerr << "velmar: " << problem << "\n";
    return velmar::RefusedExitStatus;
}

std::string Absolute(const std::string& path) {
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

}  // namespace

int main(int argc, char** argv) {
    velmar::CatchLeaveSignals();
    const velmar::CommandLine line = velmar::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.action) {
    case velmar::CommandLine::Action::Help:
        std::cout << velmar::UsageText();
        return 0;
    case velmar::CommandLine::Action::Version:
        std::cout << "Velmar 4000 " << VELMAR_VERSION << "\n";
        return 0;
    case velmar::CommandLine::Action::Refuse:
        return Refuse(line.problem);
    case velmar::CommandLine::Action::Play:
        break;
    }
    // Nothing starts until every word of the command line can be used.
    std::optional<std::string> dataFolder;
    if (line.dataFolder) {
        dataFolder = Absolute(*line.dataFolder);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(*dataFolder + "/velmar.dxg", ec))
            return Refuse("no game in " + *line.dataFolder + " (velmar.dxg is missing)");
    }
    std::vector<std::string> pictures;
    for (const std::string& picture : line.pictures) {
        const std::string problem = velmar::PictureFileProblem(picture, picture);
        if (!problem.empty()) return Refuse(problem);
        pictures.push_back(Absolute(picture));
    }

    const velmar::GamePaths paths =
        velmar::DecideGamePaths(velmar::ExecutableFolder(), dataFolder, velmar::UserFoldersFromEnvironment());
    velmar::SdlPlatform platform(paths.fonts);
    // One copy per set of files: a later start hands its pictures over.
    const velmar::GameClaim claim = velmar::ClaimGameFiles(paths, pictures);
    switch (claim.outcome) {
    case velmar::GameClaim::Outcome::Play:
        break;
    case velmar::GameClaim::Outcome::HandedOver:
        std::cout << "velmar: " << claim.message << "\n";
        return 0;
    case velmar::GameClaim::Outcome::AlreadyRunning:
        // Nothing to keep: a signal ends this copy at once, box and all.
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) std::signal(signal, SIG_DFL);
        platform.ShowError("Velmar 4000", claim.message);
        return velmar::AlreadyRunningExitStatus;
    }
    try {
        velmar::FormOptions options{paths.content, std::nullopt, !line.window, paths, pictures};
        velmar::TMainForm form(platform, options);
        form.shell.ThumbnailCacheFolder = velmar::ThumbnailCacheFolderFromEnvironment();
        form.FormCreate();
        form.Run();
        form.RestoreStartVolumes();
        return form.FatalError().empty() ? 0 : 1;
    } catch (const std::exception& error) {
        // Errors before the game's own handler is in place (the configuration,
        // the display mode) end the process with their message shown.
        platform.ShowError("Velmar 4000", error.what());
        return 1;
    }
}
