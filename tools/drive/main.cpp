// velmar-drive: runs the real game on the headless platform from a script.
//
//   velmar-drive [--seed N] [--frame-ms N] [--scale K] [--check-screen] [--every-frame] GAME_DIR SCRIPT
//                [-- GAME_ARGUMENTS...]
//
// GAME_DIR stands for the folder of the game's executable: a game folder is
// played portably, the bin/ of an installed copy per user (HOME and the XDG
// variables decide where). GAME_ARGUMENTS are the game's own (--data DIR,
// pictures to open).
//
// Exit status: 0 the script ran to its end (or the game left through its exit
// screen), 1 bad arguments or script, 2 the game raised an error, 3 an expect
// failed, 4 (--check-screen) the screen differed from the frame drawn, 5 a
// game already runs on the same files (the game's pictures, if any, were
// handed to it instead, and the script did not run).
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "app/MainForm.h"
#include "app/OneGameLaunch.h"
#include "core/GamePaths.h"
#include "display/DXDraw.h"
#include "drive/ScriptRunner.h"
#include "drive/SolveStep.h"
#include "platform/HeadlessPlatform.h"
#include "platform/LeaveSignals.h"
#include "records/PictureFiles.h"
#include "records/ThumbnailCache.h"

namespace {

int Usage(const std::string& message) {
    std::cerr << "velmar-drive: " << message << "\n"
              << "usage: velmar-drive [--seed N] [--frame-ms N] [--scale K] [--check-screen] [--every-frame] GAME_DIR"
                 " SCRIPT"
                 " [-- GAME_ARGUMENTS...]\n";
    return 1;
}

bool ParseUnsigned(const std::string& text, uint32_t& value) {
    try {
        size_t used = 0;
        const unsigned long long v = std::stoull(text, &used);
        if (used != text.size() || v > 0xFFFFFFFFull || text[0] == '-') return false;
        value = static_cast<uint32_t>(v);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The first frame whose picture on the screen (made only of the rectangles
// the present path uploaded) differs from the whole frame the game drew.
struct ScreenCheck {
    int frames = 0;
    int firstBadFrame = 0;
    int badX = 0, badY = 0;

    void Compare(const velmar::HeadlessPlatform& platform, const uint16_t* pixels, int width, int height,
                 int pitchPixels) {
        CompareWith(platform.LastFrame(), platform.FrameWidth(), platform.FrameHeight(), pixels, width, height,
                    pitchPixels);
    }

    void CompareSharp(const velmar::HeadlessPlatform& platform, const uint32_t* pixels, int width, int height,
                      int pitchPixels) {
        CompareWith(platform.LastSharpFrame(), platform.SharpFrameWidth(), platform.SharpFrameHeight(), pixels, width,
                    height, pitchPixels);
    }

private:
    // The frame drawn against the one the screen was given: the first
    // frame and pixel where they differ is kept.
    template <typename Pixel>
    void CompareWith(const std::vector<Pixel>& screen, int screenWidth, int screenHeight, const Pixel* pixels,
                     int width, int height, int pitchPixels) {
        ++frames;
        if (firstBadFrame != 0) return;
        if (screenWidth != width || screenHeight != height) {
            firstBadFrame = frames;
            return;
        }
        for (int y = 0; y < height; ++y) {
            const Pixel* drawn = pixels + static_cast<size_t>(y) * pitchPixels;
            const Pixel* shown = screen.data() + static_cast<size_t>(y) * width;
            if (std::memcmp(drawn, shown, sizeof(Pixel) * width) == 0) continue;
            int x = 0;
            while (drawn[x] == shown[x]) ++x;
            firstBadFrame = frames;
            badX = x;
            badY = y;
            return;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::optional<uint32_t> seed;
    uint32_t frameMs = 16;
    uint32_t scale = 1;
    bool checkScreen = false;
    bool everyFrame = false;
    std::vector<std::string> positional;
    std::vector<std::string> gameArgs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            gameArgs.assign(argv + i + 1, argv + argc);
            break;
        }
        if (arg == "--check-screen") {
            checkScreen = true;
        } else if (arg == "--every-frame") {
            everyFrame = true;
        } else if (arg == "--scale") {
            if (i + 1 >= argc || !ParseUnsigned(argv[++i], scale) || scale < 1 || scale > 4)
                return Usage("--scale takes 1, 2, 3 or 4");
        } else if (arg == "--seed" || arg == "--frame-ms") {
            if (i + 1 >= argc) return Usage(arg + " needs a value");
            uint32_t value = 0;
            if (!ParseUnsigned(argv[++i], value)) return Usage("bad value for " + arg);
            if (arg == "--seed")
                seed = value;
            else if (value == 0)
                return Usage("--frame-ms must be at least 1");
            else
                frameMs = value;
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            return Usage("unknown option " + arg);
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2) return Usage("expected GAME_DIR and SCRIPT");
    const std::string gameDir = positional[0];
    const std::string scriptPath = positional[1];

    std::ifstream file;
    std::istream* script = &std::cin;
    if (scriptPath != "-") {
        file.open(scriptPath);
        if (!file) return Usage("cannot read script " + scriptPath);
        script = &file;
    }

    velmar::CatchLeaveSignals();
    const velmar::CommandLine line = velmar::ParseCommandLine(gameArgs);
    if (line.action != velmar::CommandLine::Action::Play)
        return Usage(line.problem.empty() ? "the game's arguments must start a game" : line.problem);
    for (const std::string& picture : line.pictures) {
        const std::string problem = velmar::PictureFileProblem(picture);
        if (!problem.empty()) return Usage(problem);
    }
    const velmar::GamePaths paths =
        velmar::DecideGamePaths(gameDir, line.dataFolder, velmar::UserFoldersFromEnvironment());
    // As the game: one copy per set of files, so many drivers may play at
    // once in folders of their own.
    const velmar::GameClaim claim = velmar::ClaimGameFiles(paths, line.pictures);
    if (claim.outcome != velmar::GameClaim::Outcome::Play) {
        std::cerr << "velmar-drive: " << claim.message << "\n";
        return 5;
    }
    velmar::HeadlessPlatform platform(paths.fonts);
    // The screen is as many times the board as --scale says; the sharp look
    // (settings.ini's default) draws at that multiple.
    platform.SetScreenScale(static_cast<int>(scale));
    ScreenCheck check;
    if (checkScreen) {
        platform.SetPresentObserver([&](const uint16_t* pixels, int width, int height, int pitchPixels) {
            check.Compare(platform, pixels, width, height, pitchPixels);
        });
        platform.SetSharpPresentObserver([&](const uint32_t* pixels, int width, int height, int pitchPixels) {
            check.CompareSharp(platform, pixels, width, height, pitchPixels);
        });
    }
    try {
        velmar::FormOptions options{paths.content, seed, !line.window, paths, line.pictures};
        velmar::TMainForm form(platform, options);
        form.shell.ThumbnailCacheFolder = velmar::ThumbnailCacheFolderFromEnvironment();
        form.display->SetCheckUnchangedFrames(checkScreen);
        form.FormCreate();
        velmar::ScriptRunner runner(platform, form, frameMs);
        runner.SetEveryFrame(everyFrame);
        velmar::RegisterPlaySteps(runner);
        runner.Run(*script);
        if (!form.FatalError().empty()) {
            std::cerr << form.FatalError() << "\n";
            return 2;
        }
        if (form.display->WronglyUnchangedFrames() != 0) {
            std::cerr << "velmar-drive: " << form.display->WronglyUnchangedFrames()
                      << " frames taken as unchanged differ from their full redraw\n";
            return 4;
        }
        if (check.firstBadFrame != 0) {
            std::cerr << "velmar-drive: frame " << check.firstBadFrame << " of " << check.frames
                      << " on the screen differs from the frame drawn, first at (" << check.badX << ", " << check.badY
                      << ")\n";
            return 4;
        }
        return 0;
    } catch (const velmar::ScriptError& error) {
        std::cerr << "velmar-drive: " << error.what() << "\n";
        return 1;
    } catch (const velmar::ExpectFailed& error) {
        std::cerr << "velmar-drive: " << error.what() << "\n";
        return 3;
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 2;
    }
}
