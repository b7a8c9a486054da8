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
    // Runs count frames of virtual time, as the real loop would: the frames
    // it rests through (nothing due, no event pending, or the game paused)
    // are not run, and their time reaches the next frame run as its lag.
    // Input given while the game rests wakes it at that moment: the frame of
    // the time up to the input runs, the input is handled, and the count
    // goes on from there. Nothing forces a frame at the end of the count.
    void Frames(int count);
    // Every frame is run, resting or not (to compare the two), and each
    // event is handled before its pass's frame, as in a loop that never rests.
    void SetEveryFrame(bool everyFrame) { everyFrame_ = everyFrame; }
    // Brings a resting game up to this moment (the frame of the time since
    // its last frame), for a step that reads or changes the game directly.
    void UpToNow();
    int64_t FramesRun() const { return framesRun_; }
    int64_t FramesRested() const { return framesRested_; }
    // Passes that an input woke the resting game with.
    int64_t Wakes() const { return wakes_; }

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
    int64_t wakes_ = 0;
    std::vector<std::pair<std::string, StepHandler>> extraSteps_;
};

}  // namespace velmar
