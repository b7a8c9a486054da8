#include "app/MainForm.h"

#include <algorithm>
#include <stdexcept>

#include "core/FileUtil.h"
#include "core/OneGame.h"
#include "core/Screen.h"
#include "display/DXDraw.h"
#include "display/ImageList.h"
#include "display/Sprite.h"
#include "display/TwinArchive.h"
#include "menus/PictureOffer.h"
#include "platform/Platform.h"
#include "play/PlayTable.h"
#include "records/Config.h"
#include "records/GameInProgress.h"
#include "records/PictureFiles.h"
#include "records/SaveImport.h"
#include "records/SettingsFile.h"
#include "ui/Audio.h"
#include "ui/BackgroundWriter.h"
#include "ui/Notice.h"

namespace velmar {

namespace {
constexpr const char* kTitle = "Velmar 4000";
}  // namespace

TMainForm::TMainForm(Platform& platformRef, const FormOptions& options)
    : GameContext(platformRef), seed_(options.seed), startPictures_(options.startPictures) {
    // The application's title and its folders.
    shell.Caption = kTitle;
    shell.Paths = options.paths ? *options.paths : PortablePaths(options.appDir);
    shell.AppDir = shell.Paths.content;
    const std::string folderTrouble = PrepareWritableFolders(shell.Paths);
    if (!folderTrouble.empty()) {
        shell.KeepsFiles = false;
        ShowNotice(*this, folderTrouble);
    } else {
        // What a killed run left of its writes: only the game's own
        // temporary files, before this run makes any.
        RemoveStaleTemporaryFiles(shell.Paths.config);
        if (shell.Paths.saves != shell.Paths.config) RemoveStaleTemporaryFiles(shell.Paths.saves);
    }
    // The mixer volumes in effect before the run, kept to be put back.
    volumeControl = std::make_unique<TVolumeControl>(platform);
    ReadVolumes(*this);
    audio.SavedMusicVolume = static_cast<uint8_t>(settings.MusicVolume & 0xFF);
    audio.SavedSoundsVolume = static_cast<uint8_t>(settings.SoundsVolume & 0xFF);
    // The configuration may replace the settings, volumes included.
    writer = std::make_unique<BackgroundWriter>();
    // A game folder that turned read-only: its saved games come along with
    // the slot names the configuration takes from it.
    BringSavesFromGameFolder(*this);
    LoadConfig(*this);
    LoadSettingsFile(*this);
    KeepSettingsFile(*this);
    // The window and its components; the display opens at once.
    // Unfocused, the game is paused as its title says: no frame runs and no
    // game time passes until the focus comes back.
    frameTimer.ActiveOnly = true;
    frameTimer.OnTimer = [this](int32_t lag) { DXTimerTimer(lag); };
    frameTimer.OnActivate = [this] { DXTimerActivate(); };
    frameTimer.OnDeactivate = [this] { DXTimerDeactivate(); };
    display = std::make_unique<TDXDraw>(platform);
    // The look is chosen once, before any image is made: the sharp one draws
    // at the multiple of the board that fills the screen the game starts on.
    display->SetRenderScale(preferences.Look == Preferences::LookSharp ? platform.ScreenScale() : 1);
    if (options.fullScreen) display->Options.Include(doFullScreen);
    display->OnInitialize = [this] { DXDrawInitialize(); };
    display->OnFinalize = [this] { DXDrawFinalize(); };
    menuEngine = std::make_unique<TDXSpriteEngine>(display.get());
    playEngine = std::make_unique<PlayEngine>(display.get());
    artImages = std::make_unique<TDXImageList>(display.get());
    pieceImages = std::make_unique<TDXImageList>(display.get());
    soundOutput = std::make_unique<TDXSound>(platform);
    soundList = std::make_unique<TDXWaveList>(platform, soundOutput.get());
    musicPlayer = std::make_unique<TMediaPlayer>(platform);
    platform.SetCaption(shell.Caption);
    display->Initialize();
}

TMainForm::~TMainForm() {
    // Sprites refer to images and the engines to the display: tear down in
    // the reverse order of their dependencies.
    playEngine.reset();
    menuEngine.reset();
    pieceImages.reset();
    artImages.reset();
    soundList.reset();
    soundOutput.reset();
    if (display) display->Finalize();
    display.reset();
}

void TMainForm::FormCreate() {
    try {
        if (!shell.ThumbnailCacheFolder.empty()) RemoveStaleTemporaryFiles(shell.ThumbnailCacheFolder);
        audio.MusicFiles = {};
        audio.MusicFiles[1] = "Music/menu.mid";
        for (int i = 1; i <= 5; ++i) audio.MusicFiles[1 + i] = "Music/stage" + std::to_string(i) + ".mid";
        random.Seed(seed_ ? *seed_ : platform.Milliseconds());
        artImages->Items().LoadFromFile(shell.AppDir + "velmar.dxg");
        // The art drawn at the sharp look's scale; without it (missing or
        // damaged) the 1x art is drawn enlarged.
        if (const int scale = display->RenderScale(); scale > 1) {
            const TwinLoad twins = LoadTwins(artImages->Items(), shell.AppDir + TwinArchiveName(scale), scale);
            if (!twins.trouble.empty()) ShowNotice(*this, "The sharp artwork is damaged: the classic art is shown");
        }
        soundList->LoadFromFile(shell.AppDir + "sounds.dxg");
        audio.CurrentTrack = -1;
        if (settings.SoundsOn) {
            try {
                soundOutput->Initialize();
                soundList->MakeBuffers();
            } catch (const std::exception&) {
                settings.SoundsOn = false;
            }
        }
        shell.TitleY = -200.0;
        menu.CurrentPage = 1;
        menu.PictureIndex = 0;
        ApplyVolumes(*this);
        ApplyStartValues();
        if (shell.KeepsFiles) RemoveStaleCopies(shell.Paths.images);
        // The game left last time, if any, is in progress again.
        BringBackGameInProgress(*this);
        if (startPictures_.empty())
            SetScreen(Screen::Intro);
        else
            OpenStartPictures(*this, startPictures_);
    } catch (const std::exception& error) {
        AppException(error);
    }
}

void TMainForm::ApplyStartValues() {
    menu.MenuBackdropBuilt = false;
    menu.FolderListed = false;
    menu.PagesMade.clear();
    play.GameInProgress = false;
    play.PlayVisited = false;
    input.CurrentTool = Tool::PickUp;
    records.SelectedSlot = 1;
    records.EditingSlotName = false;
}

void TMainForm::RunOnce() { Pass(false); }

void TMainForm::Wake() { Pass(true); }

void TMainForm::Pass(bool woken) {
    if (shell.Closed) return;
    restUntil_.reset();
    try {
        bool handledInput = false;
        // A release held back from the last pass comes first, once a frame
        // has seen the press; until then, so does every event after it.
        bool eventsWait = false;
        if (deferredRelease_ && releaseAwaitsFrame_) {
            releaseAwaitsFrame_ = false;
            eventsWait = true;
        } else if (deferredRelease_) {
            const PlatformEvent release = *deferredRelease_;
            deferredRelease_.reset();
            DispatchEvent(release);
            handledInput = true;
        }
        bool pressedThisPass = false;
        bool caughtUp = false;
        PlatformEvent event;
        while (!eventsWait && !shell.Closed && platform.PollEvent(event)) {
            if (woken && !caughtUp) {
                // The frames rested through would have run before the event:
                // their time runs first, as one frame, and the event meets the
                // game as it stands at its own moment. The frame after it
                // comes with the next pass.
                caughtUp = true;
                CatchUp();
                if (shell.Closed) break;
            }
            // A tap on a touchpad presses and releases between two frames; the
            // screens read the held button, so the release waits for one frame
            // to have seen the press.
            if (event.type == PlatformEvent::Type::MouseUp && pressedThisPass) {
                deferredRelease_ = event;
                break;
            }
            if (event.type == PlatformEvent::Type::MouseDown) pressedThisPass = true;
            DispatchEvent(event);
            handledInput = true;
        }
        if (!shell.Closed) {
            std::vector<std::string> arrived;
            // The box is looked in a few times a second, not at every pass: a
            // later start waits for the game to take its pictures anyway.
            const uint32_t now = platform.Milliseconds();
            if (now - handOverCheckedMs_ >= kHandOverCheckMs) {
                handOverCheckedMs_ = now;
                if (PicturesHandedOver(shell.Paths.config)) arrived = TakeHandedPictures(shell.Paths.config);
            }
            if (!arrived.empty()) handledInput = true;
            if (!arrived.empty() || !handedPictures_.empty())
                OpenHandedPictures(*this, handedPictures_, std::move(arrived));
        }
        frameFlipped_ = false;
        if (!shell.Closed && !caughtUp) frameTimer.Tick();
        // A woken pass runs no frame after its events: a press in it is seen
        // by the next pass's frame, and its release comes after that.
        if (caughtUp && deferredRelease_) releaseAwaitsFrame_ = true;
        KeepWhatChanged(*this);
        passesWithoutInput_ = handledInput ? 0 : passesWithoutInput_ + 1;
        restUntil_ = NothingDueUntil();
    } catch (const std::exception& error) {
        AppException(error);
    }
}

void TMainForm::CatchUp() {
    // A frame run at the moment of the last one would only add a millisecond
    // (a frame's lag is at least 1): the game already stands at this moment.
    if (platform.Milliseconds() == frameTimer.LastTickMs()) return;
    frameTimer.Tick();
    KeepWhatChanged(*this);
}

bool TMainForm::Paused() { return !shell.Closed && (frameTimer.Paused() || platform.DisplayLost()); }

bool TMainForm::Resting() { return !shell.Closed && (restUntil_.has_value() || Paused()); }

std::optional<uint32_t> TMainForm::NothingDueUntil() const {
    // Only a frame on a screen that has settled after the last input says
    // what is due next: one that drew the picture of the one before, or one
    // whose picture moves at a pace of its own.
    if (shell.Closed || !frameFlipped_ || deferredRelease_ || passesWithoutInput_ < 2) return std::nullopt;
    // Every timed part of the game answers here, beside the screen.
    const uint32_t ms =
        EarliestDueMs({screenDue_, NoticeNextDue(*this), KeepingNextDue(*this)}, display->LastFrameRepeated());
    if (ms == 0) return std::nullopt;
    return frameTimer.LastTickMs() + ms;
}

bool TMainForm::Rest(std::optional<uint32_t> untilMs) {
    // In slices: a signal to leave interrupts no wait, so it is heard at the
    // end of a slice at the latest. Paused, the loop waits for an event alone.
    constexpr uint32_t kSliceMs = 250;
    while (!shell.Closed) {
        uint32_t slice = kSliceMs;
        if (untilMs) {
            const auto remaining = static_cast<int32_t>(*untilMs - platform.Milliseconds());
            if (remaining <= 0) return false;
            slice = std::min<uint32_t>(static_cast<uint32_t>(remaining), kSliceMs);
        }
        if (platform.WaitForEvent(slice)) return true;
        // Pictures handed over by a later start are looked for as often.
        if (PicturesHandedOver(shell.Paths.config)) return false;
        if (!untilMs) {
            // An unfocused window the desktop uncovered gets its picture back.
            platform.Repaint();
            return false;
        }
    }
    return false;
}

void TMainForm::Run() {
    bool woken = false;
    while (!shell.Closed) {
        if (woken)
            Wake();
        else
            RunOnce();
        woken = false;
        if (shell.Closed) break;
        if (restUntil_)
            woken = Rest(restUntil_);
        else if (Paused())
            // Unfocused, minimised or without its display, no game time
            // passes and no frame runs: the loop sleeps until something happens.
            woken = Rest(std::nullopt);
    }
}

void TMainForm::RestoreStartVolumes() {
    settings.MusicVolume = audio.SavedMusicVolume;
    settings.SoundsVolume = audio.SavedSoundsVolume;
    ApplyVolumes(*this);
}

void TMainForm::AppException(const std::exception& error) {
    fatalError_ = error.what();
    platform.ShowError(kTitle, fatalError_);
    frameTimer.SetEnabled(false);
    shell.Closed = true;
}

void TMainForm::DXDrawInitialize() {
    frameTimer.SetEnabled(true);
    platform.ShowCursor(false);
}

void TMainForm::DXDrawFinalize() { frameTimer.SetEnabled(false); }

void TMainForm::DXTimerActivate() {
    shell.Caption = kTitle;
    platform.SetCaption(shell.Caption);
}

void TMainForm::DXTimerDeactivate() {
    shell.Caption = std::string(kTitle) + " [Pause]";
    platform.SetCaption(shell.Caption);
}

void TMainForm::DXTimerTimer(int32_t lagCount) {
    if (!display->CanDraw()) return;
    const uint64_t changesBefore = screenChanges_;
    ScreenFrame(lagCount);
    screenDue_ = screenChanges_ == changesBefore ? nextDue_(*this) : FrameDue::EveryFrame();
    if (shell.Closed || !display->Initialized()) return;
    DrawNotice(*this, lagCount);
    auto& canvas = display->Surface()->Canvas();
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Font.Color = 0xFFFFFF;
    canvas.Font.Size = 12;
    canvas.Font.Name = "Arial";
    canvas.Release();
    display->Flip();
    frameFlipped_ = true;
}

void TMainForm::ScreenFrame(int32_t lagCount) {
    if (frame_) frame_(*this, lagCount);
}

void TMainForm::LeaveProgram() {
    // The game in progress and the settings, on the disk before anything else.
    KeepEverythingOnLeave(*this);
    if (settings.MusicOn) {
        try {
            musicPlayer->Stop();
        } catch (const std::exception&) {}
        try {
            musicPlayer->Close();
        } catch (const std::exception&) {}
    }
    // With the window system gone there is no desktop to give back.
    if (platform.DisplayServerGone()) {
        display->Finalize();
        return;
    }
    const bool wasFullScreen = display->NowOptions().Contains(doFullScreen);
    display->Finalize();
    if (wasFullScreen) display->Options.Exclude(doFullScreen);
    display->Initialize();
}

}  // namespace velmar
