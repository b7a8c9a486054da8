// The game's entry: start, run the loop, put the volumes back.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <exception>
#include <string>

#include "app/MainForm.h"
#include "platform/LeaveSignals.h"
#include "platform/SdlPlatform.h"

namespace {

std::string ExecutableFolder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return "./";
    std::string full(path, static_cast<size_t>(n));
    const auto slash = full.rfind('/');
    return slash == std::string::npos ? "./" : full.substr(0, slash + 1);
}

}  // namespace

int main() {
    velmar::CatchLeaveSignals();
    const std::string appDir = ExecutableFolder();
    velmar::SdlPlatform platform(appDir + "fonts/");
    try {
        velmar::TMainForm form(platform, velmar::FormOptions{appDir, std::nullopt, true});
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
