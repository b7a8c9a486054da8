#include "app/MainForm.h"

#include <stdexcept>

#include "app/Audio.h"
#include "app/Input.h"
#include "app/ScreenIds.h"
#include "app/Screens.h"
#include "display/DXDraw.h"
#include "display/ImageList.h"
#include "display/Sprite.h"
#include "menus/BackgroundWriter.h"
#include "menus/Config.h"
#include "menus/GameInProgress.h"
#include "menus/Notice.h"
#include "menus/PictureOffer.h"
#include "platform/Platform.h"

namespace velmar {

namespace {
constexpr const char* kTitle = "Velmar 4000";
}  // namespace

TMainForm::TMainForm(Platform& platformRef, const FormOptions& options)
    : platform(platformRef),
      DXTimer([this] { return platform.Milliseconds(); }),
      seed_(options.seed),
      startPictures_(options.startPictures) {
    // 1-2. The application's title and its folder.
    shell.Caption = kTitle;
    shell.Paths = options.paths ? *options.paths : PortablePaths(options.appDir);
    shell.AppDir = shell.Paths.content;
    const std::string folderTrouble = PrepareWritableFolders(shell.Paths);
    if (!folderTrouble.empty()) {
        shell.KeepsFiles = false;
        ShowNotice(*this, folderTrouble);
    }
    // 3-5. The mixer volumes in effect before the run, kept to be put back.
    VolumeControl = std::make_unique<TVolumeControl>(platform);
    ReadVolumes(*this);
    audio.SavedMusicVolume = static_cast<uint8_t>(settings.MusicVolume & 0xFF);
    audio.SavedSoundsVolume = static_cast<uint8_t>(settings.SoundsVolume & 0xFF);
    // 6. The configuration may replace the settings, volumes included.
    writer = std::make_unique<BackgroundWriter>();
    LoadConfig(*this);
    // 7. The window and its components; the display opens at once.
    DXTimer.SetInterval(0);
    DXTimer.ActiveOnly = false;
    DXTimer.OnTimer = [this](int32_t lag) { DXTimerTimer(lag); };
    DXTimer.OnActivate = [this] { DXTimerActivate(); };
    DXTimer.OnDeactivate = [this] { DXTimerDeactivate(); };
    dxdraw = std::make_unique<TDXDraw>(platform);
    dxdraw->Options = TDXDrawOptions{doAllowReboot, doWaitVBlank, doCenter, doFlip};
    if (options.fullScreen) dxdraw->Options.Include(doFullScreen);
    dxdraw->OnInitialize = [this] { DXDrawInitialize(); };
    dxdraw->OnFinalize = [this] { DXDrawFinalize(); };
    DXMenuEngine = std::make_unique<TDXSpriteEngine>(dxdraw.get());
    DXSpriteEngine = std::make_unique<TDXSpriteEngine>(dxdraw.get());
    imglist = std::make_unique<TDXImageList>(dxdraw.get());
    imgpiese = std::make_unique<TDXImageList>(dxdraw.get());
    dxsound1 = std::make_unique<TDXSound>(platform);
    DXWaveList1 = std::make_unique<TDXWaveList>(platform, dxsound1.get());
    mediap = std::make_unique<TMediaPlayer>(platform);
    platform.SetCaption(shell.Caption);
    dxdraw->Initialize();
}

TMainForm::~TMainForm() {
    // Sprites refer to images and the engines to the display: tear down in
    // the reverse order of their dependencies.
    DXSpriteEngine.reset();
    DXMenuEngine.reset();
    imgpiese.reset();
    imglist.reset();
    DXWaveList1.reset();
    dxsound1.reset();
    if (dxdraw) dxdraw->Finalize();
    dxdraw.reset();
}

void TMainForm::FormCreate() {
    try {
        audio.MusicFiles = {};
        audio.MusicFiles[1] = "Music/menu.mid";
        for (int i = 1; i <= 5; ++i) audio.MusicFiles[1 + i] = "Music/stage" + std::to_string(i) + ".mid";
        random.Seed(seed_ ? *seed_ : platform.Milliseconds());
        for (int i = 1; i <= 10; ++i) shell.MenuRowY[i] = i * 36 - 36;
        imglist->Items().LoadFromFile(shell.AppDir + "velmar.dxg");
        DXWaveList1->LoadFromFile(shell.AppDir + "sounds.dxg");
        audio.CurrentTrack = -1;
        if (settings.SoundsOn) {
            try {
                dxsound1->Initialize();
                DXWaveList1->MakeBuffers();
            } catch (const std::exception&) {
                settings.SoundsOn = false;
            }
        }
        shell.TitleY = -200.0;
        menu.CurrentPage = 1;
        menu.PictureIndex = 0;
        ApplyVolumes(*this);
        ApplyStartValues();
        // The game left last time, if any, is in progress again.
        BringBackGameInProgress(*this);
        if (startPictures_.empty()) SetScreen(ScreenIntro);
        else OpenStartPictures(*this, startPictures_);
    } catch (const std::exception& error) {
        AppException(error);
    }
}

void TMainForm::ApplyStartValues() {
    menu.MenuBackdropBuilt = false;
    menu.PageLoaded.assign(1, false);
    play.GameInProgress = false;
    play.PlayVisited = false;
    input.CurrentTool = 1;
    records.SelectedSlot = 1;
    records.EditingSlotName = false;
}

void TMainForm::RunOnce() {
    if (shell.Closed) return;
    try {
        // A release held back from the last pass comes first.
        if (deferredRelease_) {
            const PlatformEvent release = *deferredRelease_;
            deferredRelease_.reset();
            DispatchEvent(release);
        }
        bool pressedThisPass = false;
        PlatformEvent event;
        while (!shell.Closed && platform.PollEvent(event)) {
            // A tap on a touchpad presses and releases between two frames; the
            // screens read the held button, so the release waits for one frame
            // to have seen the press.
            if (event.type == PlatformEvent::Type::MouseUp && pressedThisPass) {
                deferredRelease_ = event;
                break;
            }
            if (event.type == PlatformEvent::Type::MouseDown) pressedThisPass = true;
            DispatchEvent(event);
        }
        if (!shell.Closed) DXTimer.Tick();
        KeepWhatChanged(*this);
    } catch (const std::exception& error) {
        AppException(error);
    }
}

void TMainForm::Run() {
    while (!shell.Closed) {
        RunOnce();
        // While the display is away no frame runs: sleep until something happens.
        if (!shell.Closed && platform.DisplayLost()) platform.WaitForEvent(50);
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
    DXTimer.SetEnabled(false);
    shell.Closed = true;
}

void TMainForm::DXDrawInitialize() {
    DXTimer.SetEnabled(true);
    platform.ShowCursor(false);
}

void TMainForm::DXDrawFinalize() { DXTimer.SetEnabled(false); }

void TMainForm::DXTimerActivate() {
    shell.Caption = kTitle;
    platform.SetCaption(shell.Caption);
}

void TMainForm::DXTimerDeactivate() {
    shell.Caption = std::string(kTitle) + " [Pause]";
    platform.SetCaption(shell.Caption);
}

void TMainForm::DXTimerTimer(int32_t lagCount) {
    if (!dxdraw->CanDraw()) return;
    if (shell.FrameHandler) shell.FrameHandler(*this, lagCount);
    if (shell.Closed || !dxdraw->Initialized()) return;
    DrawNotice(*this, lagCount);
    auto& canvas = dxdraw->Surface()->Canvas();
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Font.Color = 0xFFFFFF;
    canvas.Font.Size = 12;
    canvas.Font.Name = "Arial";
    canvas.Release();
    dxdraw->Flip();
}

void TMainForm::LeaveProgram() {
    // The game in progress and the settings, on the disk before anything else.
    KeepEverythingOnLeave(*this);
    if (settings.MusicOn) {
        try {
            mediap->Stop();
        } catch (const std::exception&) {
        }
        try {
            mediap->Close();
        } catch (const std::exception&) {
        }
    }
    const bool wasFullScreen = dxdraw->NowOptions().Contains(doFullScreen);
    dxdraw->Finalize();
    if (wasFullScreen) dxdraw->Options.Exclude(doFullScreen);
    dxdraw->Initialize();
}

}  // namespace velmar
