// The notice line: a trouble the player is told about over the current
// screen (ui/Notice.h shows it).
#pragma once

#include <string>
#include <vector>

namespace velmar {

struct NoticeState {
    std::string Line;  // empty: none
    double ShownMs = 0;
    // Notices given before the one shown reached the screen follow it in
    // turn (a damaged settings file and a damaged game in progress at the
    // same start).
    std::vector<std::string> Waiting;
};

}  // namespace velmar
