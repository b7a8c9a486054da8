/*
 * Stands in for the real platform without a window or sound device, recording what the game asks
 * for so that tests can check it. Events wait in a queue that WaitForEvent and PollEvent drain,
 * and a leave signal or a lost display server becomes a Quit event. Time advances only when
 * WaitForEvent finds nothing to return. Presents keep a copy of the screen that is updated only by
 * the rectangles the change tracker reports, and they count both presents and frames that changed
 * what is shown. Sound buffers share one audio state holding a log of requests and weak links to
 * each buffer's play state.
 */
#include "platform/HeadlessPlatform.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/ByteReader.h"
#include "core/FileUtil.h"
#include "platform/LeaveSignals.h"

namespace velmar {

// Play state of one buffer, held by shared_ptr so the audio state can reach it through a weak link
// and forget it once every buffer holding it is gone.
struct HeadlessBufferState {
    std::string name;
    int serial = 0;
    bool playing = false;
    bool looped = false;
};

struct HeadlessAudio {
    bool open = false;
    // Serials start at 1 and are never reused, so the log entries of a buffer and of its
    // duplicates stay apart.
    int nextSerial = 1;
    std::vector<SoundRequest> log;
    std::vector<std::weak_ptr<HeadlessBufferState>> buffers;

    std::shared_ptr<HeadlessBufferState> NewBuffer(const std::string& name) {
        auto state = std::make_shared<HeadlessBufferState>();
        state->name = name;
        state->serial = nextSerial++;
        // Expired links are pruned on each new buffer, so the list grows only with buffers that
        // are still alive.
        std::erase_if(buffers, [](const auto& weak) { return weak.expired(); });
        buffers.push_back(state);
        return state;
    }

    template <typename Visit>
    void ForEachLive(Visit visit) const {
        for (const auto& weak : buffers) {
            if (auto state = weak.lock()) visit(*state);
        }
    }
};

namespace {

class HeadlessSoundBuffer final : public SoundBuffer {
public:
    HeadlessSoundBuffer(std::shared_ptr<HeadlessAudio> audio, const std::string& name)
        : audio_(std::move(audio)), state_(audio_->NewBuffer(name)) {}

    // A duplicate is a new buffer with its own serial and a stopped state; it shares only the
    // name.
    std::unique_ptr<SoundBuffer> Duplicate() override {
        if (!audio_->open) return nullptr;
        return std::make_unique<HeadlessSoundBuffer>(audio_, state_->name);
    }

    void Play(bool looped) override {
        if (!audio_->open) return;
        state_->playing = true;
        state_->looped = looped;
        Record(SoundRequest::Action::Play, looped);
    }

    // The playing flag is cleared even while audio is closed, but the request is logged only when
    // audio is open.
    void Stop() override {
        state_->playing = false;
        if (audio_->open) Record(SoundRequest::Action::Stop, false);
    }

    void Rewind() override {
        if (audio_->open) Record(SoundRequest::Action::Rewind, false);
    }

    // Reports false while audio is closed, whatever the flag holds.
    bool Playing() override { return audio_->open && state_->playing; }

private:
    void Record(SoundRequest::Action action, bool looped) {
        audio_->log.push_back(SoundRequest{action, state_->name, state_->serial, looped});
    }

    std::shared_ptr<HeadlessAudio> audio_;
    std::shared_ptr<HeadlessBufferState> state_;
};

// True when the bytes start like a RIFF WAVE file with a format and a data chunk
// that both lie inside the block.
bool LooksLikeRiffWave(const std::vector<uint8_t>& bytes) {
    // The 12-byte RIFF header, with WAVE at offset 8, must be present before any chunk is walked.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return false;
    }
    bool format = false;
    size_t at = 12;
    // Each chunk has a 4-byte id and a 4-byte length, and a body of odd length is followed by one
    // pad byte; e.g. a fmt chunk of length 16 at offset 12 puts the next chunk at 36.
    while (at + 8 <= bytes.size()) {
        const uint32_t length = ByteReader::LoadU32(bytes.data() + at + 4);  // inside: at + 8 <= size
        const size_t body = at + 8;
        // Comparing against the bytes left after the header avoids overflowing body + length; a
        // chunk that runs past the end rejects the block.
        if (length > bytes.size() - body) return false;
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0) format = length >= 16;
        // The data chunk counts only if a fmt chunk of at least 16 bytes came before it.
        if (std::memcmp(bytes.data() + at, "data", 4) == 0) return format;
        at = body + length + (length & 1);
    }
    return false;
}

}  // namespace

HeadlessPlatform::HeadlessPlatform(std::string fontsDir)
    : fontsDir_(std::move(fontsDir)), audio_(std::make_shared<HeadlessAudio>()) {}

HeadlessPlatform::~HeadlessPlatform() = default;

void HeadlessPlatform::SetActive(bool active) {
    // Only a real change queues an event, so repeated calls produce no duplicate Activate or
    // Deactivate.
    if (active == active_) return;
    active_ = active;
    PlatformEvent event;
    event.type = active ? PlatformEvent::Type::Activate : PlatformEvent::Type::Deactivate;
    events_.push_back(event);
}

void HeadlessPlatform::SetVolumeLineAvailable(int line, bool available) {
    if (line >= 0 && line < static_cast<int>(lineAvailable_.size())) lineAvailable_[line] = available;
}

bool HeadlessPlatform::WaitForEvent(uint32_t maxMs) {
    // Pending events or an unsent leave signal return at once without advancing the clock;
    // otherwise the whole wait passes on now_ instantly.
    if (!events_.empty() || (LeaveSignalled() && !leaveSent_)) return true;
    now_ += maxMs;
    return false;
}

bool HeadlessPlatform::PollEvent(PlatformEvent& event) {
    if (LeaveSignalled() && !leaveSent_) {
        // A signal ends the driven game as it ends the real one.
        leaveSent_ = true;
        event = PlatformEvent{};
        event.type = PlatformEvent::Type::Quit;
        return true;
    }
    if (events_.empty()) return false;
    event = events_.front();
    events_.pop_front();
    return true;
}

bool HeadlessPlatform::OpenDisplay(int width, int height, bool /*fullScreen*/) {
    // No display opens once the display server is lost; a successful open forgets the tracked
    // frame, so the next present is uploaded whole.
    if (width <= 0 || height <= 0 || displayServerGone_) return false;
    presented_.Invalidate();
    return true;
}

void HeadlessPlatform::LoseDisplayServer() {
    if (displayServerGone_) return;
    displayServerGone_ = true;
    PlatformEvent quit;
    quit.type = PlatformEvent::Type::Quit;
    // The Quit goes to the front so that it comes before any events already queued.
    events_.push_front(quit);
}

void HeadlessPlatform::SetDisplayLost(bool lost) {
    // Only a change from lost back to available forgets both presented frames, so the next classic
    // and sharp presents go through in full.
    if (displayLost_ && !lost) {
        presented_.Invalidate();
        presentedSharpValid_ = false;
    }
    displayLost_ = lost;
}

void HeadlessPlatform::Present(const uint16_t* pixels, int width, int height, int pitchPixels) {
    // Null pixels, empty sizes and a pitch shorter than the width are rejected without counting a
    // present.
    if (pixels == nullptr || width <= 0 || height <= 0 || pitchPixels < width) return;
    ++presentCount_;
    lastSharp_ = false;
    // Take's rectangles are what the present path would upload; when there are none, the screen
    // copy and shownCount_ are left as they were.
    lastUpload_ = presented_.Take(pixels, width, height, pitchPixels);
    if (!lastUpload_.empty()) {
        if (width != frameWidth_ || height != frameHeight_) {
            // A new frame size clears the screen copy to zero, so only uploaded rectangles fill
            // it.
            screen_.assign(static_cast<size_t>(width) * height, 0);
            frameWidth_ = width;
            frameHeight_ = height;
        }
        // Only what the present path uploads reaches the screen.
        for (const TRect& rect : lastUpload_) {
            for (int y = rect.Top; y < rect.Bottom; ++y) {
                std::memcpy(screen_.data() + static_cast<size_t>(y) * width + rect.Left,
                            pixels + static_cast<size_t>(y) * pitchPixels + rect.Left,
                            sizeof(uint16_t) * static_cast<size_t>(rect.Width()));
            }
        }
        ++shownCount_;
    }
    if (presentObserver_) presentObserver_(pixels, width, height, pitchPixels);
}

void HeadlessPlatform::PresentUnchanged(const uint16_t* pixels, int width, int height, int pitchPixels) {
    // Falls back to a full Present when the tracker holds no frame of this size, so the no-change
    // path runs only where a frame is already known.
    if (pixels == nullptr || !presented_.Holds(width, height)) {
        Present(pixels, width, height, pitchPixels);
        return;
    }
    // As the real window: nothing compared, nothing uploaded.
    ++presentCount_;
    lastSharp_ = false;
    lastUpload_.clear();
    if (presentObserver_) presentObserver_(pixels, width, height, pitchPixels);
}

void HeadlessPlatform::PresentSharp(const uint32_t* pixels, int width, int height, int pitchPixels) {
    if (pixels == nullptr || width <= 0 || height <= 0 || pitchPixels < width) return;
    ++presentCount_;
    lastSharp_ = true;
    presentedSharpValid_ = true;
    lastUpload_.clear();
    // The 16-bit screen no longer shows: a later classic frame is shown whole.
    presented_.Invalidate();
    // A new size counts as a change even when the freshly zeroed rows happen to match the incoming
    // pixels.
    bool changed = width != sharpWidth_ || height != sharpHeight_;
    if (changed) {
        sharpScreen_.assign(static_cast<size_t>(width) * height, 0);
        sharpWidth_ = width;
        sharpHeight_ = height;
    }
    // Rows are compared one by one and only the differing rows are copied; any differing row marks
    // the present as shown.
    for (int y = 0; y < height; ++y) {
        uint32_t* shown = sharpScreen_.data() + static_cast<size_t>(y) * width;
        const uint32_t* row = pixels + static_cast<size_t>(y) * pitchPixels;
        if (std::memcmp(shown, row, sizeof(uint32_t) * static_cast<size_t>(width)) == 0) continue;
        std::memcpy(shown, row, sizeof(uint32_t) * static_cast<size_t>(width));
        changed = true;
    }
    if (changed) ++shownCount_;
    if (sharpObserver_) sharpObserver_(pixels, width, height, pitchPixels);
}

void HeadlessPlatform::PresentSharpUnchanged(const uint32_t* pixels, int width, int height, int pitchPixels) {
    // The shortcut holds only when the last present was sharp at this size and the sharp copy is
    // still valid; otherwise the present is done in full.
    if (pixels == nullptr || !lastSharp_ || width != sharpWidth_ || height != sharpHeight_ || !presentedSharpValid_) {
        PresentSharp(pixels, width, height, pitchPixels);
        return;
    }
    // Counted as a present but not as shown, and sharpScreen_ is left untouched.
    ++presentCount_;
    if (sharpObserver_) sharpObserver_(pixels, width, height, pitchPixels);
}

void HeadlessPlatform::ShowError(const std::string& title, const std::string& message) {
    errors_.push_back(ErrorReport{title, message});
    std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
}

std::unique_ptr<Font> HeadlessPlatform::OpenFont(const std::string& name, int points, bool bold) {
    return OpenTtfFont(fontsDir_, name, points, bold, systemFonts_);
}

bool HeadlessPlatform::AudioOpen() const { return audio_->open; }

bool HeadlessPlatform::OpenAudio() {
    // Opening succeeds only when the test has made audio available.
    audio_->open = audioAvailable_;
    return audio_->open;
}

void HeadlessPlatform::CloseAudio() {
    // Every live buffer is stopped, looped ones included, and nothing is logged.
    audio_->ForEachLive([](HeadlessBufferState& state) { state.playing = false; });
    audio_->open = false;
}

std::unique_ptr<SoundBuffer> HeadlessPlatform::MakeSoundBuffer(const std::vector<uint8_t>& riffWave,
                                                               const std::string& name) {
    // A null buffer stands for failure, both while audio is closed and when the bytes fail the
    // RIFF WAVE check.
    if (!audio_->open || !LooksLikeRiffWave(riffWave)) return nullptr;
    return std::make_unique<HeadlessSoundBuffer>(audio_, name);
}

const std::vector<SoundRequest>& HeadlessPlatform::SoundLog() const { return audio_->log; }

void HeadlessPlatform::ClearSoundLog() { audio_->log.clear(); }

std::vector<std::string> HeadlessPlatform::PlayingSounds() const {
    std::vector<std::string> names;
    // Closed audio lists nothing; otherwise each live playing buffer adds its name, so a name
    // appears once for each playing duplicate.
    if (!audio_->open) return names;
    audio_->ForEachLive([&names](const HeadlessBufferState& state) {
        if (state.playing) names.push_back(state.name);
    });
    return names;
}

void HeadlessPlatform::FinishSounds() {
    audio_->ForEachLive([](HeadlessBufferState& state) {
        // One-shot buffers stop as if they had reached their end, while looped ones keep playing.
        if (!state.looped) state.playing = false;
    });
}

bool HeadlessPlatform::MusicOpen(const std::string& path) {
    // Opening replaces whatever the player still had open.
    musicFile_.clear();
    musicPlaying_ = false;
    // As the mixer's open: only a regular file is taken, without waiting.
    if (!FileExistsReadable(path)) {
        musicLog_.push_back("open-failed " + path);
        return false;
    }
    musicLog_.push_back("open " + path);
    musicFile_ = path;
    PlatformEvent notify;
    notify.type = PlatformEvent::Type::MusicNotify;
    // A MusicNotify is queued on each successful open, as well as when FinishMusic ends playing.
    events_.push_back(notify);
    return true;
}

void HeadlessPlatform::MusicPlay() {
    musicLog_.push_back("play");
    // Play is logged even with no file open, but only an open file starts playing.
    if (!musicFile_.empty()) musicPlaying_ = true;
}

void HeadlessPlatform::MusicStop() {
    musicLog_.push_back("stop");
    musicPlaying_ = false;
}

void HeadlessPlatform::MusicClose() {
    musicLog_.push_back("close");
    musicFile_.clear();
    musicPlaying_ = false;
}

void HeadlessPlatform::FinishMusic() {
    // Only music that is playing ends with a notify, so a second call queues nothing.
    if (!musicPlaying_) return;
    musicPlaying_ = false;
    PlatformEvent notify;
    notify.type = PlatformEvent::Type::MusicNotify;
    events_.push_back(notify);
}

bool HeadlessPlatform::GetLineVolume(int line, uint32_t& value) {
    // Lines out of range or marked unavailable read as 0 and report failure.
    if (line < 0 || line >= static_cast<int>(lineVolumes_.size()) || !lineAvailable_[line]) {
        value = 0;
        return false;
    }
    value = lineVolumes_[line];
    return true;
}

void HeadlessPlatform::SetLineVolume(int line, uint32_t value) {
    // Writes to lines out of range or marked unavailable are dropped without any report.
    if (line < 0 || line >= static_cast<int>(lineVolumes_.size()) || !lineAvailable_[line]) return;
    lineVolumes_[line] = value;
}

}  // namespace velmar
