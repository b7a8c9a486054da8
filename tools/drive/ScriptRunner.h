// Plays a script of input steps into a game running on the headless
// platform: the replay engine behind velmar-drive and the end-to-end tests.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>

namespace velmar {

class HeadlessPlatform;
class TMainForm;

// A line of the script that cannot be understood.
class ScriptError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An expect step that did not hold.
class ExpectFailed : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ScriptRunner {
public:
    ScriptRunner(HeadlessPlatform& platform, TMainForm& form, uint32_t frameMs, std::string baseDir = "")
        : platform_(platform), form_(form), frameMs_(frameMs == 0 ? 1 : frameMs), baseDir_(std::move(baseDir)) {}

    // Runs one step; returns false once the game has ended (closed or failed).
    bool Step(const std::string& line, int lineNumber = 0);
    // Runs every line of a script until its end or the game's.
    void Run(std::istream& script);
    void Frames(int count);

    // Extra steps a caller can teach the runner (the solver adds "solve").
    using StepHandler = std::function<void(ScriptRunner&, const std::string& arguments)>;
    void AddStep(const std::string& name, StepHandler handler);

    HeadlessPlatform& Platform() { return platform_; }
    TMainForm& Form() { return form_; }
    // Resolves a file named by the script.
    std::string PathOf(const std::string& name) const;

private:
    void Key(const std::string& name, bool down, bool up);
    HeadlessPlatform& platform_;
    TMainForm& form_;
    uint32_t frameMs_;
    std::string baseDir_;
    bool shift_ = false;
    bool ctrl_ = false;
    std::vector<std::pair<std::string, StepHandler>> extraSteps_;
};

}  // namespace velmar
