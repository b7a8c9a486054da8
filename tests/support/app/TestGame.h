// A fresh game on the headless platform, in a temporary game folder with
// small archives made by the test itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/MainForm.h"
#include "platform/HeadlessPlatform.h"
#include "support/TempDir.h"
#include "support/TestArchives.h"

namespace velmar::testing {

// The names the shell itself needs: the intro's logo and sound, and the
// menu backdrop that SetScreen builds for every menu screen.
void WriteShellArchives(const std::string& dir);

// A started game: the form's constructor and FormCreate have run.
struct TestGame {
    explicit TestGame(const std::string& dir, uint32_t seed = 1234, bool create = true);
    // A game with folders and start-up pictures of the test's own.
    explicit TestGame(const FormOptions& options, bool create = true);
    HeadlessPlatform platform;
    std::unique_ptr<TMainForm> form;
    // Advances the clock by ms and runs one pass of the loop.
    void Frame(uint32_t ms = 16);
    void Frames(int count, uint32_t ms = 16);
};

}  // namespace velmar::testing
