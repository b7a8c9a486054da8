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
    // Runs count frames of virtual time. The frames the real loop would rest
    // through (nothing due, no event pending) are not run: their time reaches
    // the next frame run as its lag, as in the real loop. The last of the
    // count always runs, so a step after it sees the game at that moment.
    void Frames(int count);
    // Every frame is run, resting or not (to compare the two).
    void SetEveryFrame(bool everyFrame) { everyFrame_ = everyFrame; }
    int64_t FramesRun() const { return framesRun_; }
    int64_t FramesRested() const { return framesRested_; }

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
    bool everyFrame_ = false;
    int64_t framesRun_ = 0;
    int64_t framesRested_ = 0;
    std::vector<std::pair<std::string, StepHandler>> extraSteps_;
};

}  // namespace velmar
