// The game's own settings beyond the options of velmar.cfg, kept in
// settings.ini beside it (records/SettingsFile.h lists them).
#pragma once

namespace velmar {

struct Preferences {
    // A track that has played to its end starts again.
    bool RepeatMusic = false;
};

}  // namespace velmar
