// The options screen: rotation, music and sounds switches and the two volume
// sliders. It works on the live settings; OK keeps them, Back restores them.
#include "menus/Options.h"

#include <algorithm>
#include <cmath>

#include "core/Screen.h"
#include "menus/MenuScreens.h"
#include "ui/Audio.h"
#include "ui/GameContext.h"
#include "ui/MenuFramework.h"

namespace velmar {

namespace {

// Declared ahead so that EnterOptions can return it before its body is defined further down.
void OptionsFrame(GameContext& form, int32_t lagCount);

constexpr HitRect kRotateRect{200, 270, 250, 35};
constexpr HitRect kMusicRect{200, 305, 250, 35};
constexpr HitRect kSoundsRect{200, 375, 250, 35};
// The slider hit areas start at X 410, but SliderVolume counts from X 420, so clicks from 410 to
// 420 give volume 0: for X 410, (410 - 420) * 1.28 = -12.8, which truncates to -12 and is clamped
// to 0.
constexpr HitRect kMusicVolumeRect{410, 340, 220, 35};
constexpr HitRect kSoundsVolumeRect{410, 410, 220, 35};

// Keeps the leftover time rather than resetting, so a held drag clicks about every 100 ms. With
// frames of 60 ms the timer goes 60, then 120, which clicks and leaves 20.
void StepVolumeClick(GameContext& form, double dt) {
    form.menu.VolumeClickMs += dt;
    if (form.menu.VolumeClickMs > 100) {
        PlaySound(form, "click");
        form.menu.VolumeClickMs -= 100;
    }
}

// Each switch clears LeftButtonDown after toggling, so a held button flips it once. The sliders
// leave the button down, so dragging sets the volume again on every frame.
void Clicks(GameContext& form, double dt) {
    auto& s = form.settings;
    if (PointInRect(form, kRotateRect)) {
        s.RotatePieces = !s.RotatePieces;
        form.input.LeftButtonDown = false;
    }
    if (PointInRect(form, kMusicRect)) {
        SetMusicOn(form, !s.MusicOn);
        form.input.LeftButtonDown = false;
    }
    if (PointInRect(form, kSoundsRect)) {
        SetSoundsOn(form, !s.SoundsOn);
        form.input.LeftButtonDown = false;
    }
    if (PointInRect(form, kMusicVolumeRect)) {
        s.MusicVolume = SliderVolume(form.input.MouseX);
        ApplyVolumes(form);
    }
    if (PointInRect(form, kSoundsVolumeRect)) {
        s.SoundsVolume = SliderVolume(form.input.MouseX);
        ApplyVolumes(form);
        StepVolumeClick(form, dt);
    }
    if (PointInRect(form, OkButtonRect)) MenuClick(form, MenuAction::Ok);
    if (PointInRect(form, BackButtonRect)) MenuClick(form, MenuAction::Back);
}

// Labels end at X 400, 10 px left of the values drawn at X 410.
void DrawRightAligned(GameContext& form, int y, const std::string& text) {
    DrawMenuText(form, 400 - MenuTextWidth(form, text, 14), y, text, 14);
}

}  // namespace

// The value is truncated before it is clamped. For X 520: 100 * 1.28 = 128. For X 620: 256, which
// is clamped to 255.
uint16_t SliderVolume(int mouseX) {
    const int v = static_cast<int>(std::trunc((mouseX - 420) * 256.0 / 200.0));
    return static_cast<uint16_t>(std::clamp(v, 0, 255));
}

// Volume 128 puts the knob at 410 + 100 = 510. Volume 255 puts it at 410 + 199 = 609.
int SliderKnobX(uint16_t volume) { return 410 + static_cast<int>(std::trunc(volume * 200.0 / 256.0)); }

void SetMusicOn(GameContext& form, bool on) {
    form.settings.MusicOn = on;
    if (on)
        PlayTrack(form, 1);
    else
        StopMusic(form);
}

// Turning sounds off only clears the flag. Turning them on rebuilds the buffers around a fresh
// output: release, initialize, make.
void SetSoundsOn(GameContext& form, bool on) {
    form.settings.SoundsOn = on;
    if (!on) return;
    try {
        form.soundList->ReleaseBuffers();
        form.soundOutput->Initialize();
        form.soundList->MakeBuffers();
    } catch (const std::exception&) {
        form.settings.SoundsOn = false;  // no sound device: stay silent
    }
}

FrameFn EnterOptions(GameContext& form) {
    ResetBottomButtons(form);
    // Taken before any change on this visit, so Back can restore what the player had on entry.
    form.menu.Backup = form.settings;
    form.menu.PreferencesBackup = form.preferences;
    PrepareMenuBackdrop(form);
    return OptionsFrame;
}

namespace {

void OptionsFrame(GameContext& form, int32_t dt) {
    auto& menu = form.menu;
    auto& s = form.settings;
    if (SlideBottomButtons(form, dt)) {
        StepVolumeClick(form, dt);
        // On Back the settings go through TakeOptionsKeptOnOk with the backup, and the preferences
        // are replaced whole. The volumes are applied either way, so the audio matches whatever
        // settings remain.
        if (menu.PendingAction == MenuAction::Back) {
            TakeOptionsKeptOnOk(s, menu.Backup);
            form.preferences = menu.PreferencesBackup;
        }
        ApplyVolumes(form);
        // The restore does not call SetMusicOn, so music switched on during the visit is stopped
        // here once the restored settings say off.
        if (menu.PendingAction == MenuAction::Back && !s.MusicOn) StopMusic(form);
        form.SetScreen(Screen::MainMenu);
        return;
    }
    // Clicks are handled before drawing, so this frame already shows their effect.
    if (form.input.LeftButtonDown) Clicks(form, dt);
    FallMenuTimers(form, dt);
    EscapeAsBack(form, MenuAction::Back);
    DrawMenuBackdrop(form, dt);
    DrawSmallLogo(form);
    DrawImage(form, "options", 332, 170);
    DrawRightAligned(form, 270, "Rotate pieces:");
    DrawRightAligned(form, 305, "Music:");
    DrawRightAligned(form, 340, "Music Volume:");
    DrawRightAligned(form, 375, "Sounds:");
    DrawRightAligned(form, 410, "Sounds Volume:");
    DrawMenuText(form, 410, 270, s.RotatePieces ? "Yes" : "No", 14);
    DrawMenuText(form, 410, 305, s.MusicOn ? "On" : "Off", 14);
    DrawMenuText(form, 410, 375, s.SoundsOn ? "On" : "Off", 14);
    DrawImage(form, "volume", 410, 345);
    DrawImage(form, "volume", 410, 415);
    // The knobs are drawn 10 px above their bars.
    DrawImage(form, "volumebar", SliderKnobX(s.MusicVolume), 335);
    DrawImage(form, "volumebar", SliderKnobX(s.SoundsVolume), 405);
    DrawBottomButtons(form, "bok");
    DrawPointer(form);
}

}  // namespace

FrameDue OptionsNextDue(const GameContext& form) { return DueAtTheDriftsPaceIf(BottomButtonsAtRest(form)); }

}  // namespace velmar
