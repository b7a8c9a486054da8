/*
 * Plays sound effects and music and reads and sets their volumes, all through the Platform.
 * TDXSound opens the effect device, and TDXWaveList then makes one main buffer per archive item
 * plus copies for overlapping plays. The free functions check the player's settings before they
 * reach the effect list or the music player. For music, PlayTrack opens a file and marks the open
 * as pending; MusicNotified starts playback on the next notice, and later notices can repeat the
 * track.
 */
#include "ui/Audio.h"

#include <algorithm>
#include <stdexcept>

#include "core/FileUtil.h"
#include "display/DisplayErrors.h"
#include "platform/Platform.h"
#include "ui/GameContext.h"

namespace velmar {

// The platform packs the left level in the low 16 bits and the right in the high 16. Adding them
// and shifting by 9 averages them down to 0..255: both at 0xFFFF gives 131070 >> 9 = 255.
uint8_t TVolumeControl::GetVolume(int line) {
    uint32_t value = 0;
    if (!platform_.GetLineVolume(line, value)) return 0;
    const uint32_t left = value & 0xFFFF;
    const uint32_t right = value >> 16;
    return static_cast<uint8_t>((left + right) >> 9);
}

void TVolumeControl::SetVolume(int line, uint8_t value) {
    // Multiplying by 0x1000100 puts value << 8 in both halves, so 255 becomes 0xFF00FF00.
    // GetVolume reads that back as (0xFF00 + 0xFF00) >> 9 = 255.
    platform_.SetLineVolume(line, static_cast<uint32_t>(value) * 0x1000100u);
}

void TDXSound::Initialize() {
    // An output that is already open is closed before it is opened again.
    Finalize();
    if (!platform_.OpenAudio()) throw EDirectDrawError(FormatText("%s cannot be made", "Primary Buffer"));
    initialized_ = true;
}

void TDXSound::Finalize() {
    if (!initialized_) return;
    initialized_ = false;
    platform_.CloseAudio();
}

void TDXWaveList::LoadFromFile(const std::string& path) {
    // buffers_ is indexed by item position, so it is emptied before the items are replaced.
    ReleaseBuffers();
    Items.LoadFromFile(path);
    if (sound_ && sound_->Initialized()) MakeBuffers();
}

void TDXWaveList::MakeBuffers() {
    ReleaseBuffers();
    buffers_.resize(static_cast<size_t>(Items.Count()));
    for (int i = 0; i < Items.Count(); ++i) {
        const auto& item = Items.Items(i);
        buffers_[static_cast<size_t>(i)].main = platform_.MakeSoundBuffer(item.RiffWave(), item.Name());
    }
}

void TDXWaveList::ReleaseBuffers() { buffers_.clear(); }

// Finds the item by its address, in linear time.
TDXWaveList::Buffers& TDXWaveList::BuffersOf(const TWaveCollectionItem& item) {
    for (int i = 0; i < Items.Count(); ++i)
        if (&Items.Items(i) == &item) return buffers_.at(static_cast<size_t>(i));
    throw std::out_of_range("sound item not in its list");
}

void TDXWaveList::Play(const std::string& name) {
    // The name is looked up before the output check, so it is resolved even when there is no sound
    // output.
    const auto& item = Items.Find(name);
    if (buffers_.empty()) return;  // no sound output
    auto& b = BuffersOf(item);
    if (!b.main) return;
    // A looped effect only restarts its main buffer and never gets copies.
    if (item.Looped) {
        b.main->Stop();
        b.main->Rewind();
        b.main->Play(true);
        return;
    }
    SoundBuffer* chosen = nullptr;
    for (auto& copy : b.copies) {
        if (!copy->Playing()) {
            chosen = copy.get();
            break;
        }
    }
    if (!chosen) {
        // A MaxPlayingCount of 0 or less means there is no limit on copies. With a limit of 3 and
        // three copies playing, the front copy is restarted and moved to the back, so the copies
        // take turns.
        const auto limit = static_cast<size_t>(std::max(item.MaxPlayingCount, 0));
        if (limit == 0 || b.copies.size() < limit) {
            auto copy = b.main->Duplicate();
            if (!copy) return;
            chosen = copy.get();
            b.copies.push_back(std::move(copy));
        } else {
            // The oldest copy is taken again and goes to the end of the list.
            auto oldest = std::move(b.copies.front());
            b.copies.erase(b.copies.begin());
            chosen = oldest.get();
            b.copies.push_back(std::move(oldest));
        }
    }
    chosen->Stop();
    chosen->Rewind();
    chosen->Play(false);
}

void TDXWaveList::Stop(const std::string& name) {
    const auto& item = Items.Find(name);
    if (buffers_.empty()) return;
    auto& b = BuffersOf(item);
    if (b.main) b.main->Stop();
    for (auto& copy : b.copies) copy->Stop();
}

size_t TDXWaveList::CopyCount(const std::string& name) {
    const auto& item = Items.Find(name);
    if (buffers_.empty()) return 0;
    return BuffersOf(item).copies.size();
}

void TMediaPlayer::Open() {
    Close();
    if (!platform_.MusicOpen(FileName)) throw std::runtime_error("Cannot open music file " + FileName);
    open_ = true;
}

void TMediaPlayer::Play() {
    if (open_) platform_.MusicPlay();
}

void TMediaPlayer::Stop() {
    if (open_) platform_.MusicStop();
}

void TMediaPlayer::Close() {
    if (!open_) return;
    open_ = false;
    platform_.MusicClose();
}

void PlaySound(GameContext& form, const std::string& name) {
    if (!form.settings.SoundsOn) return;
    // The record is for replays and the driver's dump; a game left running for
    // days must not grow with it, so the oldest half goes once it is full.
    auto& played = form.audio.SoundsPlayed;
    // Once the list reaches twice SoundsPlayedKept, all but the newest SoundsPlayedKept entries
    // are dropped. The play is recorded even when there is no sound output.
    if (played.size() >= 2 * SoundsPlayedKept)
        played.erase(played.begin(), played.begin() + static_cast<std::ptrdiff_t>(played.size() - SoundsPlayedKept));
    played.push_back(name);
    form.soundList->Play(name);
}

void StopSound(GameContext& form, const std::string& name) {
    if (!form.settings.SoundsOn) return;
    form.soundList->Stop(name);
}

void PlayTrack(GameContext& form, int32_t track) {
    if (!form.settings.MusicOn || track == form.audio.CurrentTrack) return;
    // The track is stored before it is checked, so a missing or invalid track is not tried again
    // until another track is asked for.
    form.audio.CurrentTrack = track;
    if (track < 1 || track > 10 || form.audio.MusicFiles[static_cast<size_t>(track)].empty()) return;
    const std::string path = form.shell.AppDir + form.audio.MusicFiles[static_cast<size_t>(track)];
    if (!FileExistsReadable(path)) return;
    auto& player = *form.musicPlayer;
    player.FileName = path;
    player.Wait = false;
    player.Notify = true;
    // State 2 marks an open that is waiting for its notice; MusicNotified starts playback then.
    form.audio.MusicNotifyState = 2;
    try {
        player.Open();
    } catch (const std::exception&) {
        // A track that cannot be opened leaves the game silent.
    }
}

void StopMusic(GameContext& form) {
    // Resetting the track lets a later PlayTrack of the same number start it again.
    form.audio.CurrentTrack = 0;
    form.musicPlayer->Close();
}

void MusicNotified(GameContext& form) {
    if (form.audio.MusicNotifyState != 2) {
        // Otherwise the track has played to its end: it stays silent unless
        // the player asked for the music to repeat.
        if (form.preferences.RepeatMusic && form.settings.MusicOn && form.audio.CurrentTrack > 0)
            form.musicPlayer->Play();
        return;
    }
    form.musicPlayer->Wait = false;
    form.musicPlayer->Notify = true;
    form.musicPlayer->Play();
    form.audio.MusicNotifyState = 0;
}

void ReadVolumes(GameContext& form) {
    form.settings.MusicVolume = form.volumeControl->GetVolume(2);
    form.settings.SoundsVolume = form.volumeControl->GetVolume(1);
}

void ApplyVolumes(GameContext& form) {
    form.volumeControl->SetVolume(2, static_cast<uint8_t>(form.settings.MusicVolume & 0xFF));
    form.volumeControl->SetVolume(1, static_cast<uint8_t>(form.settings.SoundsVolume & 0xFF));
}

}  // namespace velmar
