// Sound effects, music and the volume of both.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/WaveCollection.h"
#include "platform/Platform.h"

namespace velmar {

class GameContext;

// Volume lines: 0 auxiliary, 1 wave out (effects), 2 MIDI out (music); the
// game speaks of them in 0..255.
class TVolumeControl {
public:
    explicit TVolumeControl(Platform& platform) : platform_(platform) {}
    uint8_t GetVolume(int line);
    void SetVolume(int line, uint8_t value);

private:
    Platform& platform_;
};

// The sound-effect output. Initialize raises when there is no sound device.
class TDXSound {
public:
    explicit TDXSound(Platform& platform) : platform_(platform) {}
    ~TDXSound() { Finalize(); }
    void Initialize();
    void Finalize();
    bool Initialized() const { return initialized_; }
    Platform& GetPlatform() { return platform_; }

private:
    Platform& platform_;
    bool initialized_ = false;
};

// The named effects of the sound archive with their playing buffers: one
// main buffer per effect and copies of it for overlapping plays.
class TDXWaveList {
public:
    TDXWaveList(Platform& platform, TDXSound* sound) : platform_(platform), sound_(sound) {}
    void LoadFromFile(const std::string& path);
    // Makes every item's main buffer (the sound output must be initialised).
    void MakeBuffers();
    void ReleaseBuffers();
    void Play(const std::string& name);  // "Wave '%s' not found" for unknown names
    void Stop(const std::string& name);
    TWaveCollection Items;
    // Copies made for one effect so far (for tests of the overlap rules).
    size_t CopyCount(const std::string& name);

private:
    struct Buffers {
        std::unique_ptr<SoundBuffer> main;
        std::vector<std::unique_ptr<SoundBuffer>> copies;
    };
    Buffers& BuffersOf(const TWaveCollectionItem& item);
    Platform& platform_;
    TDXSound* sound_;
    std::vector<Buffers> buffers_;  // by item index; empty while not initialised
};

// One MIDI file at a time; opening completes with a notice on the loop.
class TMediaPlayer {
public:
    explicit TMediaPlayer(Platform& platform) : platform_(platform) {}
    std::string FileName;
    bool Wait = false;
    bool Notify = false;
    void Open();  // raises when the file cannot be opened
    void Play();
    void Stop();
    void Close();

private:
    Platform& platform_;
    bool open_ = false;
};

void PlaySound(GameContext& form, const std::string& name);
void StopSound(GameContext& form, const std::string& name);
void PlayTrack(GameContext& form, int32_t track);
void StopMusic(GameContext& form);
void MusicNotified(GameContext& form);
void ReadVolumes(GameContext& form);
void ApplyVolumes(GameContext& form);

}  // namespace velmar
