// Sound effects, MIDI music and the game's own volume lines on SDL_mixer.
// Effects and music share one mixer device, opened by whichever needs it first:
// music plays even when the player has switched sound effects off.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"

struct _Mix_Music;

namespace velmar {

class SdlMixer : public std::enable_shared_from_this<SdlMixer> {
public:
    SdlMixer() = default;
    ~SdlMixer();
    SdlMixer(const SdlMixer&) = delete;
    SdlMixer& operator=(const SdlMixer&) = delete;

    bool OpenEffects();
    void CloseEffects();
    bool EffectsOpen() const { return effectsOpen_; }
    std::unique_ptr<SoundBuffer> MakeBuffer(const std::vector<uint8_t>& riffWave, const std::string& name);

    bool OpenMusic(const std::string& path);
    void PlayMusic();
    void StopMusic();
    void CloseMusic();

    bool GetLineVolume(int line, uint32_t& value) const;
    void SetLineVolume(int line, uint32_t value);

    // Halts everything and closes the device; buffers that outlive it stay silent.
    void Shutdown();

    // Mixing channels are handed to one buffer at a time: a buffer plays only on
    // a channel it claimed, so copies that share samples never mistake each
    // other's channel for their own.
    uint64_t NewOwnerId() { return nextOwner_++; }
    int ClaimChannel(uint64_t owner);
    bool OwnsChannel(int channel, uint64_t owner) const;
    void ReleaseChannel(int channel, uint64_t owner);

private:
    bool EnsureDevice();
    void CloseDeviceIfUnused();
    void ApplyVolumes() const;

    bool deviceOpen_ = false;
    bool effectsOpen_ = false;
    bool shutDown_ = false;
    std::vector<uint64_t> channelOwners_;
    uint64_t nextOwner_ = 1;
    _Mix_Music* music_ = nullptr;
    bool musicPaused_ = false;
    std::array<uint32_t, 3> lines_{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
};

// The SDL user-event code the mixer posts when a music command completes.
constexpr int kMusicNotifyEventCode = 0x4D4E;  // "MN"

}  // namespace velmar
