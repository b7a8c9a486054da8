/*
 * Drives a headless game from a line-based script. Run passes each line to Step, which splits the
 * line into a verb and its words. Step pushes input events onto the platform queue, advances the
 * clock through Frames, writes screenshots and state dumps, checks values against DumpState, or
 * calls a handler registered with AddStep. Frames decides whether each frame runs a real pass or
 * only advances the clock while the form rests, and counts both kinds. Shift and Ctrl state is
 * kept between key steps, and script faults raise ScriptError tagged with the line number.
 */
#include "drive/ScriptRunner.h"

#include <cctype>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "app/MainForm.h"
#include "core/FileUtil.h"
#include "display/Png.h"
#include "drive/StateDump.h"
#include "platform/HeadlessPlatform.h"
#include "records/SettingsFile.h"

namespace velmar {

namespace {

std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

int ParseInt(const std::string& text, const std::string& what) {
    try {
        size_t used = 0;
        const long value = std::stol(text, &used);
        // Trailing text such as "12x" or a value outside int is turned into the same error that
        // stol throws for bad or out-of-range input; invalid_argument and out_of_range both derive
        // from logic_error, so one catch reports all three cases.
        if (used != text.size() || value < INT32_MIN || value > INT32_MAX) throw std::invalid_argument(text);
        return static_cast<int>(value);
    } catch (const std::logic_error&) {
        throw ScriptError("bad " + what + ": '" + text + "'");
    }
}

struct KeyInfo {
    int code = 0;
    unsigned char ch = 0;  // the typed character, 0 for none
};

KeyInfo KeyNamed(const std::string& name) {
    if (name == "Escape") return {vk::Escape, 27};
    if (name == "Enter") return {vk::Return, 13};
    if (name == "Backspace") return {vk::Back, 8};
    if (name == "Tab") return {vk::Tab, 9};
    if (name == "Up") return {vk::Up, 0};
    if (name == "F1") return {vk::F1, 0};
    if (name == "F2") return {vk::F2, 0};
    if (name == "Shift") return {vk::Shift, 0};
    if (name == "Ctrl") return {vk::Control, 0};
    // A single character keys by its uppercase form and types itself, e.g. "a" gives code 65 and
    // ch 'a'.
    if (name.size() == 1) {
        const auto c = static_cast<unsigned char>(name[0]);
        int code = std::toupper(c);
        return {code, c};
    }
    throw ScriptError("unknown key '" + name + "'");
}

PictureData FrameToPicture(const std::vector<uint16_t>& frame, int width, int height) {
    PictureData picture;
    picture.width = width;
    picture.height = height;
    // The size follows width and height, with a negative height taken as 0; a shorter frame leaves
    // the remaining pixels at 0.
    picture.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(std::max(height, 0)));
    for (size_t i = 0; i < picture.pixels.size() && i < frame.size(); ++i) {
        const uint16_t p = frame[i];
        // RGB565 is widened by repeating the top bits in the low ones, so 0x1F becomes 0xFF and 0
        // stays 0: white 0xFFFF gives 0xFFFFFF.
        const uint32_t r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
        picture.pixels[i] = ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
    }
    return picture;
}

}  // namespace

std::string ScriptRunner::PathOf(const std::string& name) const {
    // Empty names, absolute paths and a runner with no baseDir_ pass through unchanged.
    if (name.empty() || name[0] == '/' || baseDir_.empty()) return name;
    return baseDir_ + "/" + name;
}

void ScriptRunner::AddStep(const std::string& name, StepHandler handler) {
    extraSteps_.emplace_back(name, std::move(handler));
}

void ScriptRunner::Frames(int count) {
    if (count <= 0 || form_.Closed()) return;
    // Input given since the last frame wakes a resting loop at once: the
    // frame of the time up to it runs, then it is handled, at this moment.
    if (!everyFrame_ && platform_.PendingEvents() > 0 && form_.Resting()) {
        ++wakes_;
        form_.Wake();
    }
    for (int i = 0; i < count && !form_.Closed(); ++i) {
        platform_.Advance(frameMs_);
        // While the form rests with no input queued, the frame is skipped until its rest deadline;
        // with no deadline it rests indefinitely.
        if (!everyFrame_ && platform_.PendingEvents() == 0 && form_.Resting()) {
            const std::optional<uint32_t> restUntil = form_.RestUntilMs();
            // The difference is taken as a signed 32-bit value so it survives a clock wrap: a
            // deadline of 5 at now 0xFFFFFFF0 gives 21, still resting.
            if (!restUntil || static_cast<int32_t>(*restUntil - platform_.Milliseconds()) > 0) {
                ++framesRested_;
                continue;
            }
        }
        ++framesRun_;
        form_.RunOnce();
    }
}

void ScriptRunner::UpToNow() {
    // Frames that Frames skipped did not run, so a resting form catches up before its state is
    // read.
    if (!everyFrame_ && !form_.Closed() && form_.Resting()) form_.CatchUp();
}

void ScriptRunner::Key(const std::string& name, bool down, bool up) {
    const KeyInfo key = KeyNamed(name);
    if (down) {
        // The modifier flag is set before the event is built, so a Shift press reports Shift as
        // held.
        if (key.code == vk::Shift) shift_ = true;
        if (key.code == vk::Control) ctrl_ = true;
        PlatformEvent e;
        e.type = PlatformEvent::Type::KeyDown;
        e.key = key.code;
        e.shift = {shift_, ctrl_};
        platform_.Push(e);
        // A key that has a typed character also queues a KeyPress after its KeyDown.
        if (key.ch) {
            PlatformEvent press;
            press.type = PlatformEvent::Type::KeyPress;
            press.ch = key.ch;
            platform_.Push(press);
        }
    }
    if (up) {
        // A released modifier is cleared first, so its KeyUp reports it as no longer held.
        if (key.code == vk::Shift) shift_ = false;
        if (key.code == vk::Control) ctrl_ = false;
        PlatformEvent e;
        e.type = PlatformEvent::Type::KeyUp;
        e.key = key.code;
        e.shift = {shift_, ctrl_};
        platform_.Push(e);
    }
}

bool ScriptRunner::Step(const std::string& rawLine, int lineNumber) {
    // Returning false stops Run once the form has closed.
    if (form_.Closed()) return false;
    std::string line = rawLine;
    const auto hash = line.find('#');
    // A '#' after "type" is text to type, not a comment.
    const std::string trimmed = Trim(line);
    // The test uses the trimmed line, so "type" after leading spaces still keeps its '#'.
    if (trimmed.rfind("type ", 0) != 0 && hash != std::string::npos) line = line.substr(0, hash);
    line = Trim(line);
    if (line.empty()) return true;
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    std::string rest;
    // rest is everything after the verb; most verbs read it split into words, while type, drop and
    // expect read it whole.
    std::getline(in, rest);
    rest = Trim(rest);
    std::istringstream args(rest);
    std::vector<std::string> words;
    for (std::string w; args >> w;) words.push_back(w);
    // Demands an exact word count and names the line in its message.
    const auto need = [&](size_t n) {
        if (words.size() != n)
            throw ScriptError("line " + std::to_string(lineNumber) + ": '" + verb + "' takes " + std::to_string(n) +
                              " argument(s)");
    };
    try {
        if (verb == "frames") {
            need(1);
            const int n = ParseInt(words[0], "frame count");
            if (n < 0) throw ScriptError("negative frame count");
            Frames(n);
        } else if (verb == "wait") {
            need(1);
            const int ms = ParseInt(words[0], "milliseconds");
            if (ms < 0) throw ScriptError("negative wait");
            // Rounded up to whole frames: with 16 ms frames, wait 40 runs 3 frames and wait 0 runs
            // none; int64 keeps ms + frameMs_ from overflowing.
            Frames(static_cast<int>((static_cast<int64_t>(ms) + frameMs_ - 1) / frameMs_));
        } else if (verb == "move" || verb == "click") {
            need(2);
            PlatformEvent e;
            e.type = PlatformEvent::Type::MouseMove;
            e.x = ParseInt(words[0], "x");
            e.y = ParseInt(words[1], "y");
            platform_.Push(e);
            // A click is a move, a press and a release, with a frame after the press and another
            // after the release, so the two are handled in separate passes.
            if (verb == "click") {
                PlatformEvent down;
                down.type = PlatformEvent::Type::MouseDown;
                down.button = MouseButton::Left;
                platform_.Push(down);
                Frames(1);
                PlatformEvent up;
                up.type = PlatformEvent::Type::MouseUp;
                up.button = MouseButton::Left;
                platform_.Push(up);
                Frames(1);
            }
        } else if (verb == "down") {
            need(1);
            PlatformEvent e;
            e.type = PlatformEvent::Type::MouseDown;
            if (words[0] == "left")
                e.button = MouseButton::Left;
            else if (words[0] == "right")
                e.button = MouseButton::Right;
            else if (words[0] == "middle")
                e.button = MouseButton::Middle;
            else
                throw ScriptError("unknown button '" + words[0] + "'");
            platform_.Push(e);
        } else if (verb == "up") {
            need(0);
            PlatformEvent e;
            e.type = PlatformEvent::Type::MouseUp;
            platform_.Push(e);
        } else if (verb == "key" || verb == "keydown" || verb == "keyup") {
            need(1);
            // key sends both halves, keydown only the press and keyup only the release.
            Key(words[0], verb != "keyup", verb != "keydown");
        } else if (verb == "type") {
            platform_.TypeText(rest);
        } else if (verb == "shot") {
            need(1);
            // A shot before any Present is an error rather than an empty picture.
            if (platform_.PresentCount() == 0) throw ScriptError("no frame has been presented yet");
            // A sharp frame's pixels are written as they are; otherwise the 16-bit frame is
            // widened by FrameToPicture.
            if (platform_.LastPresentSharp()) {
                PictureData picture;
                picture.width = platform_.SharpFrameWidth();
                picture.height = platform_.SharpFrameHeight();
                picture.pixels = platform_.LastSharpFrame();
                WritePng(PathOf(words[0]), picture);
            } else {
                WritePng(PathOf(words[0]),
                         FrameToPicture(platform_.LastFrame(), platform_.FrameWidth(), platform_.FrameHeight()));
            }
        } else if (verb == "dump") {
            need(1);
            UpToNow();
            try {
                WriteFileAtomically(PathOf(words[0]), DumpState(form_).Text() + "\n");
            } catch (const InOutError&) {
                // A write failure reported as InOutError becomes a script error naming the file.
                throw ScriptError("cannot write " + words[0]);
            }
        } else if (verb == "close") {
            need(0);
            PlatformEvent e;
            e.type = PlatformEvent::Type::Quit;
            platform_.Push(e);
            // One frame lets the game handle the Quit, and Step then returns false if the form
            // closed.
            Frames(1);
        } else if (verb == "sleep") {
            // Real time passes and no frame runs: the game's own threads
            // (the file writer) get on with their work.
            need(1);
            const int ms = ParseInt(words[0], "milliseconds");
            if (ms < 0) throw ScriptError("negative sleep");
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        } else if (verb == "idle") {
            // Frames at the pace of the real clock until the game ends (a
            // signal, or the process is killed): a game left standing.
            need(0);
            // Ends only when the form closes; each frame is followed by frameMs_ of real sleep.
            while (!form_.Closed()) {
                Frames(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(frameMs_));
            }
        } else if (verb == "drop") {
            // The rest of the line: a path may hold spaces.
            if (rest.empty()) throw ScriptError("'drop' takes a path");
            PlatformEvent e;
            e.type = PlatformEvent::Type::DropFile;
            e.path = PathOf(rest);
            platform_.Push(e);
        } else if (verb == "lose") {
            need(0);
            // lose marks the display lost and the window inactive; regain makes the window active
            // and then restores the display.
            platform_.SetDisplayLost(true);
            platform_.SetActive(false);
        } else if (verb == "unfocus" || verb == "focus") {
            need(0);
            platform_.SetActive(verb == "focus");
        } else if (verb == "regain") {
            need(0);
            platform_.SetActive(true);
            platform_.SetDisplayLost(false);
        } else if (verb == "setting") {
            // One of settings.ini's settings changed as the player would
            // change it in the file; the file is kept at once.
            need(2);
            // SetSetting rejects an unknown name or a value the setting cannot take, which fails
            // the step.
            if (!SetSetting(form_.preferences, words[0], words[1]))
                throw ScriptError("no setting '" + words[0] + "' takes the value '" + words[1] + "'");
            KeepSettingsFile(form_);
        } else if (verb == "musicend") {
            // The track playing comes to its end.
            need(0);
            platform_.FinishMusic();
        } else if (verb == "expect") {
            if (words.size() < 2) throw ScriptError("'expect' takes a name and a value");
            // The expected value is the text after the name, so it may hold spaces: "expect screen
            // Main Menu" expects "Main Menu".
            const std::string expected = Trim(rest.substr(rest.find(words[0]) + words[0].size()));
            UpToNow();
            const JsonValue dump = DumpState(form_);
            const JsonValue* value = dump.Member(words[0]);
            if (!value) throw ScriptError("no value named '" + words[0] + "' in the dump");
            const std::string actual = value->PlainText();
            // Either the plain or the JSON form may match, so both "expect title Menu" and "expect
            // title \"Menu\"" pass.
            if (actual != expected && value->Text() != expected)
                throw ExpectFailed("expect " + words[0] + ": expected " + expected + ", found " + actual);
        } else {
            bool handled = false;
            // Added steps are matched by name in the order they were added; only the first match
            // runs, after the form catches up.
            for (auto& [name, handler] : extraSteps_) {
                if (name == verb) {
                    UpToNow();
                    handler(*this, rest);
                    handled = true;
                    break;
                }
            }
            if (!handled) throw ScriptError("unknown step '" + verb + "'");
        }
    } catch (const ScriptError& error) {
        if (lineNumber > 0 && std::string(error.what()).rfind("line ", 0) != 0)
            throw ScriptError("line " + std::to_string(lineNumber) + ": " + error.what());
        throw;
    }
    // True while the game is still open, so Run goes on to the next line.
    return !form_.Closed();
}

void ScriptRunner::Run(std::istream& script) {
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        // Lines are numbered from 1 for error messages, blank and comment lines included.
        ++number;
        if (!Step(line, number)) return;
    }
}

}  // namespace velmar
