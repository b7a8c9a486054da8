#include "records/SaveImport.h"

#include <sys/stat.h>

#include "core/FileUtil.h"
#include "records/Config.h"
#include "records/ResumeFile.h"
#include "records/SlotFile.h"
#include "ui/GameContext.h"
#include "ui/Notice.h"

namespace velmar {

namespace {

// Anything at the name counts, a link or a file that cannot be read too:
// the player's own folder decides what is there.
bool Present(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// Per user, from a game folder that holds its own saved games.
bool SavesElsewhere(const GameContext& form) {
    const GamePaths& paths = form.shell.Paths;
    return paths.perUser && paths.content != paths.saves;
}

}  // namespace

void BringSavesFromGameFolder(GameContext& form) {
    const GamePaths& paths = form.shell.Paths;
    if (!SavesElsewhere(form) || !form.shell.KeepsFiles || Present(paths.config + ConfigFileName)) return;
    std::vector<std::string> names = {ResumeFileName};
    for (int slot = 1; slot <= 8; ++slot) names.push_back(SlotFileName(slot));
    bool failed = false;
    for (const std::string& name : names) {
        if (Present(paths.saves + name) || !Present(paths.content + name)) continue;
        std::vector<uint8_t> bytes;
        if (ReadFileBytes(paths.content + name, MaxSlotFileBytes, bytes) != FileRead::Done) {
            failed = true;
            continue;
        }
        try {
            WriteFileAtomically(paths.saves + name, bytes);
        } catch (const InOutError&) {
            failed = true;
        }
    }
    if (failed) ShowNotice(form, "Some saved games of the game folder could not be brought to " + paths.saves);
}

std::string SavedSlotPath(const GameContext& form, int slot) {
    const GamePaths& paths = form.shell.Paths;
    const std::string own = paths.saves + SlotFileName(slot);
    if (Present(own) || !SavesElsewhere(form)) return own;
    const std::string inGameFolder = paths.content + SlotFileName(slot);
    return Present(inGameFolder) ? inGameFolder : own;
}

}  // namespace velmar
