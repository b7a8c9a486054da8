// The game's command line:
//
//   velmar [--window] [--data DIR] [PICTURE...]
//   velmar --help | --version
//
// Parsing looks only at the words; whether each picture can be used is
// checked before anything starts (PictureFiles.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velmar {

struct CommandLine {
    enum class Action { Play, Help, Version, Refuse };
    Action action = Action::Play;
    bool window = false;
    std::optional<std::string> dataFolder;
    std::vector<std::string> pictures;
    std::string problem;  // the one line shown when refused
};

// args are the words after the program's name. "--" ends the options.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The text of --help.
std::string UsageText();

// Exit status of a refused command line.
constexpr int RefusedExitStatus = 2;

}  // namespace velmar
