/*
 * Turns the words after the program's name into a CommandLine and supplies the --help text. Words
 * are read left to right; the first bad word stops parsing and returns a Refuse line, so nothing
 * after it is looked at.
 */
#include "app/CommandLine.h"

#include "display/PictureFormats.h"

namespace velmar {

namespace {

// Every refusal ends with the same short usage reminder, so the single problem line is enough on
// its own.
CommandLine Refuse(std::string problem) {
    CommandLine line;
    line.action = CommandLine::Action::Refuse;
    line.problem = std::move(problem) + "; usage: velmar [--window] [--data DIR] [PICTURE...] (more with --help)";
    return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A word is a picture after "--", when it does not start with '-', or when it is the lone
        // "-"; an empty word is refused.
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            if (arg.empty()) return Refuse("empty picture name");
            line.pictures.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            line.action = CommandLine::Action::Help;
        } else if (arg == "--version") {
            // Help wins in either order: "--help --version" and "--version --help" both give Help.
            if (line.action != CommandLine::Action::Help) line.action = CommandLine::Action::Version;
        } else if (arg == "--window") {
            line.window = true;
        } else if (arg == "--data" || arg.rfind("--data=", 0) == 0) {
            std::string folder;
            if (arg == "--data") {
                if (i + 1 >= args.size()) return Refuse("--data needs a folder");
                // The next word is taken even if it looks like an option: "--data --window" uses
                // "--window" as the folder.
                folder = args[++i];
            } else {
                // Skips the seven characters of "--data=", so "--data=/games" gives "/games".
                folder = arg.substr(7);
            }
            if (folder.empty()) return Refuse("--data needs a folder");
            // A later --data replaces an earlier one.
            line.dataFolder = folder;
        } else {
            return Refuse("unknown option " + arg);
        }
    }
    return line;
}

std::string UsageText() {
    return "Usage: velmar [OPTION]... [PICTURE]...\n"
           "Velmar 4000, a jigsaw-puzzle game.\n"
           "\n"
           "Each PICTURE (a " +
           PictureFormatNames() +
           " photograph) is copied into your own pictures\n"
           "and the first one is chosen on the new-game screen. While the game runs,\n"
           "starting it again hands the pictures to it (without pictures it says that\n"
           "the game is already running, exit status 3).\n"
           "\n"
           "  --window      start in a window instead of full screen\n"
           "  --data DIR    play from DIR, a game folder holding velmar.dxg\n"
           "  --help        show this help and leave\n"
           "  --version     show the version and leave\n"
           "\n"
           "Settings: $XDG_CONFIG_HOME/velmar/ (~/.config/velmar/); saved games and\n"
           "your pictures: $XDG_DATA_HOME/velmar/ (~/.local/share/velmar/), unless the\n"
           "game runs from a writable game folder, which then keeps them itself.\n";
}

}  // namespace velmar
