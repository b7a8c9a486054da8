/*
 * Builds a form over a test platform whose clock starts at 1000, and drives it frame by frame,
 * advancing that clock before each run.
 */
#include "support/TestGame.h"

namespace velmar::testing {

void WriteShellArchives(const std::string& dir) {
    // Entering any menu screen builds the backdrop, so its images are here too.
    WriteArchives(dir, {"vodivezaved", "background", "piece01", "piece02", "piece03"}, {"vodivezaved"}, 800, 600);
}

TestGame::TestGame(const std::string& dir, uint32_t seed, bool create) : platform("") {
    platform.SetTime(1000);
    form = std::make_unique<TMainForm>(platform, FormOptions{dir, seed, true});
    // Passing create as false leaves FormCreate for the test to call.
    if (create) form->FormCreate();
}

TestGame::TestGame(const FormOptions& options, bool create) : platform("") {
    platform.SetTime(1000);
    form = std::make_unique<TMainForm>(platform, options);
    if (create) form->FormCreate();
}

void TestGame::Frame(uint32_t ms) {
    // The clock moves first, so RunOnce sees ms elapsed.
    platform.Advance(ms);
    form->RunOnce();
}

void TestGame::Frames(int count, uint32_t ms) {
    for (int i = 0; i < count; ++i) Frame(ms);
}

}  // namespace velmar::testing
