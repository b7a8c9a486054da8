#include "platform/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <filesystem>

#include "platform/PlatformMath.h"
#include "platform/RegularFileSource.h"

namespace velmar {

namespace {

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// Channels allocated when the device opens, and the smallest count ClaimChannel grows to.
constexpr int kInitialChannels = 16;

// Runs on the audio thread: it only posts an event, the game hears of it
// between frames.
void SDLCALL PostMusicNotify() {
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    event.user.code = kMusicNotifyEventCode;
    SDL_PushEvent(&event);
}

struct ChunkDeleter {
    void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};

class SdlSoundBuffer final : public SoundBuffer {
public:
    // Every buffer, copies included, gets its own owner id; copies share the chunk, and the shared
    // mixer stays alive while any buffer does.
    SdlSoundBuffer(std::shared_ptr<SdlMixer> mixer, std::shared_ptr<Mix_Chunk> chunk)
        : mixer_(std::move(mixer)), chunk_(std::move(chunk)), owner_(mixer_->NewOwnerId()) {}

    ~SdlSoundBuffer() override {
        if (HasChannel()) {
            Mix_HaltChannel(channel_);
            mixer_->ReleaseChannel(channel_, owner_);
        }
    }

    std::unique_ptr<SoundBuffer> Duplicate() override {
        if (!mixer_->EffectsOpen()) return nullptr;
        return std::make_unique<SdlSoundBuffer>(mixer_, chunk_);
    }

    void Play(bool looped) override {
        if (!mixer_->EffectsOpen()) return;
        // Mix_PlayChannel fixes the loop count at start, so a resume is only possible in the same
        // loop mode; otherwise playback starts over.
        if (HasChannel() && Mix_Paused(channel_) && looped == looped_) {
            Mix_Resume(channel_);  // stopped, not rewound: go on from where it stopped
            return;
        }
        StartFromBeginning(looped);
    }

    void Stop() override {
        // Pausing rather than halting keeps the channel counted by Mix_Playing, so ClaimChannel
        // skips it and Play can resume it.
        if (HasChannel() && Mix_Playing(channel_) && !Mix_Paused(channel_)) Mix_Pause(channel_);
    }

    void Rewind() override {
        if (!HasChannel()) return;
        // After the halt the buffer holds no channel, so a buffer that was not playing starts from
        // the beginning at its next Play.
        const bool wasPlaying = Playing();
        Mix_HaltChannel(channel_);
        mixer_->ReleaseChannel(channel_, owner_);
        channel_ = -1;
        if (wasPlaying) StartFromBeginning(looped_);
    }

    bool Playing() override { return HasChannel() && Mix_Playing(channel_) && !Mix_Paused(channel_); }

private:
    bool HasChannel() const { return channel_ >= 0 && mixer_->OwnsChannel(channel_, owner_); }

    void StartFromBeginning(bool looped) {
        if (HasChannel()) {
            Mix_HaltChannel(channel_);
        } else {
            channel_ = mixer_->ClaimChannel(owner_);
            // No channel could be had: the request is dropped and nothing plays.
            if (channel_ < 0) return;
        }
        looped_ = looped;
        // A loop count of -1 repeats the chunk until halted; 0 plays it once.
        if (Mix_PlayChannel(channel_, chunk_.get(), looped ? -1 : 0) < 0) {
            mixer_->ReleaseChannel(channel_, owner_);
            channel_ = -1;
        }
    }

    std::shared_ptr<SdlMixer> mixer_;
    std::shared_ptr<Mix_Chunk> chunk_;
    uint64_t owner_;
    int channel_ = -1;
    bool looped_ = false;
};

}  // namespace

SdlMixer::~SdlMixer() { Shutdown(); }

bool SdlMixer::EnsureDevice() {
    if (deviceOpen_) return true;
    // After Shutdown the device never opens again.
    if (shutDown_) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    deviceOpen_ = true;
    Mix_Init(MIX_INIT_MID);
    std::error_code error;
    if (std::filesystem::is_regular_file(kSoundFont, error)) Mix_SetSoundFonts(kSoundFont);
    Mix_HookMusicFinished(PostMusicNotify);
    // Sized by the count SDL actually allocated; 0 is the value that released and reset channels
    // hold.
    channelOwners_.assign(static_cast<size_t>(Mix_AllocateChannels(kInitialChannels)), 0);
    // Line volumes set while the device was closed take effect here.
    ApplyVolumes();
    return true;
}

void SdlMixer::CloseDeviceIfUnused() {
    // Closes only when neither effects nor music need the device.
    if (!deviceOpen_ || effectsOpen_ || music_ != nullptr) return;
    Mix_HookMusicFinished(nullptr);
    Mix_HaltChannel(-1);
    channelOwners_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    deviceOpen_ = false;
}

void SdlMixer::Shutdown() {
    // Clearing the effects flag first lets CloseDeviceIfUnused close the device once the music is
    // closed.
    effectsOpen_ = false;
    CloseMusic();
    CloseDeviceIfUnused();
    shutDown_ = true;
}

bool SdlMixer::OpenEffects() {
    if (!EnsureDevice()) return false;
    effectsOpen_ = true;
    return true;
}

void SdlMixer::CloseEffects() {
    if (!effectsOpen_) return;
    effectsOpen_ = false;
    Mix_HaltChannel(-1);
    // Zeroing every owner makes every existing buffer give up its channel, so none of them touches
    // a channel afterwards.
    std::fill(channelOwners_.begin(), channelOwners_.end(), 0);
    CloseDeviceIfUnused();
}

std::unique_ptr<SoundBuffer> SdlMixer::MakeBuffer(const std::vector<uint8_t>& riffWave, const std::string&) {
    if (!effectsOpen_ || riffWave.empty()) return nullptr;
    SDL_RWops* source = SDL_RWFromConstMem(riffWave.data(), static_cast<int>(riffWave.size()));
    if (source == nullptr) return nullptr;
    Mix_Chunk* chunk = Mix_LoadWAV_RW(source, 1);
    if (chunk == nullptr) return nullptr;
    // shared_from_this requires that the mixer is held by a shared_ptr.
    return std::make_unique<SdlSoundBuffer>(shared_from_this(), std::shared_ptr<Mix_Chunk>(chunk, ChunkDeleter{}));
}

int SdlMixer::ClaimChannel(uint64_t owner) {
    if (!deviceOpen_) return -1;
    for (size_t channel = 0; channel < channelOwners_.size(); ++channel) {
        // A paused channel still belongs to the buffer that stopped on it.
        if (Mix_Playing(static_cast<int>(channel)) == 0) {
            channelOwners_[channel] = owner;
            return static_cast<int>(channel);
        }
    }
    const size_t first = channelOwners_.size();
    // Example: all 16 channels busy asks for 32, and the caller gets channel 16.
    const int grown = Mix_AllocateChannels(static_cast<int>(std::max<size_t>(first * 2, kInitialChannels)));
    channelOwners_.resize(static_cast<size_t>(grown), 0);
    // The allocation did not give more channels than before.
    if (first >= channelOwners_.size()) return -1;
    channelOwners_[first] = owner;
    return static_cast<int>(first);
}

bool SdlMixer::OwnsChannel(int channel, uint64_t owner) const {
    return deviceOpen_ && channel >= 0 && static_cast<size_t>(channel) < channelOwners_.size() &&
           channelOwners_[static_cast<size_t>(channel)] == owner;
}

void SdlMixer::ReleaseChannel(int channel, uint64_t owner) {
    if (OwnsChannel(channel, owner)) channelOwners_[static_cast<size_t>(channel)] = 0;
}

bool SdlMixer::OpenMusic(const std::string& path) {
    CloseMusic();  // opening replaces whatever the player had open
    if (!EnsureDevice()) return false;
    SDL_RWops* source = OpenRegularFileSource(path);
    // Freeing the source is left to the loader, whether or not it succeeds.
    music_ = source != nullptr ? Mix_LoadMUS_RW(source, 1) : nullptr;
    if (music_ == nullptr) {
        CloseDeviceIfUnused();
        return false;
    }
    musicPaused_ = false;
    // Stands in for the asynchronous open completion that Platform promises, as a MusicNotify
    // event.
    PostMusicNotify();
    return true;
}

void SdlMixer::PlayMusic() {
    if (music_ == nullptr) return;
    if (musicPaused_) {
        Mix_ResumeMusic();
    } else if (!Mix_PlayingMusic()) {
        // A paused track resumes, a finished or unstarted one starts over, and one already playing
        // is left alone.
        Mix_PlayMusic(music_, 0);  // once; the track then stays silent
    }
    musicPaused_ = false;
}

void SdlMixer::StopMusic() {
    if (music_ == nullptr || !Mix_PlayingMusic() || musicPaused_) return;
    Mix_PauseMusic();
    musicPaused_ = true;
}

void SdlMixer::CloseMusic() {
    if (music_ == nullptr) return;
    // A deliberate halt is no completion the game should hear about.
    Mix_HookMusicFinished(nullptr);
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
    music_ = nullptr;
    musicPaused_ = false;
    Mix_HookMusicFinished(PostMusicNotify);
    CloseDeviceIfUnused();
}

bool SdlMixer::GetLineVolume(int line, uint32_t& value) const {
    if (line != 1 && line != 2) {
        value = 0;
        return false;
    }
    value = lines_[static_cast<size_t>(line)];
    return true;
}

void SdlMixer::SetLineVolume(int line, uint32_t value) {
    if (line != 1 && line != 2) return;
    lines_[static_cast<size_t>(line)] = value;
    ApplyVolumes();
}

void SdlMixer::ApplyVolumes() const {
    if (!deviceOpen_) return;
    // Example: 0xFFFFFFFF gives (131070*128+65535)/131070 = 128, the full level; 0x80008000 gives
    // 64.
    Mix_MasterVolume(MixerLevelFromLineVolume(lines_[1], MIX_MAX_VOLUME));
    Mix_VolumeMusic(MixerLevelFromLineVolume(lines_[2], MIX_MAX_VOLUME));
}

}  // namespace velmar
