// The one operation through which every screen change goes.
#include "app/Audio.h"
#include "app/MainForm.h"
#include "app/ScreenIds.h"
#include "app/Screens.h"
#include "display/Sprite.h"
#include "menus/GameInProgress.h"
#include "play/PlaySprites.h"
#include "puzzle/BuildPuzzle.h"

namespace velmar {

namespace {

// The sliding Back and OK buttons start off-screen; no click is running.
void ResetSubScreen(TMainForm& form) {
    form.menu.BackButtonX = -100;
    form.menu.OkButtonX = 800;
    form.menu.ClickTimer = 0;
}

// Nothing is carried when play is entered: a group still carried when play
// was left is put down where it was left, so it neither jumps to the pointer
// nor is taken for a piece lying on the table.
void PutDownCarriedPieces(TMainForm& form) {
    TSpriteEngine& engine = form.DXSpriteEngine->Engine();
    for (int i = 0; i < engine.ChildCount(); ++i) {
        auto* sprite = dynamic_cast<TImageP*>(engine.Child(i));
        if (sprite && sprite->Held) sprite->ToggleHeld();
    }
    form.input.HoldingPiece = false;
}

}  // namespace

void TMainForm::SetScreen(uint8_t n) {
    shell.CurrentScreen = n;
    DXTimer.SetEnabled(false);
    // A name is typed only on its own screen: whatever is typed elsewhere
    // (a tool key on the menu) never goes into a hidden name.
    if (n != ScreenFinished) records.EnteringName = false;
    if (n != ScreenSaveGame) records.EditingSlotName = false;
    switch (n) {
    case ScreenIntro:
        shell.FrameHandler = IntroFrame;
        break;
    case ScreenMainMenu:
        menu.RightSlideX = 800;
        menu.LeftSlideX = -200;
        menu.ClickTimer = 0;
        // While a game is in progress its stage music goes on; a game brought
        // back at start has none playing yet, so its own track begins.
        if (!play.GameInProgress) PlayTrack(*this, 1);
        else if (audio.CurrentTrack == -1) PlayTrack(*this, play.StageTrack);
        PrepareMenuBackdrop(*this);
        shell.FrameHandler = MainMenuFrame;
        break;
    case ScreenNewGame:
        menu.BackButtonX = -100;
        menu.GridButtonsY = 600;
        menu.OkButtonX = 800;
        menu.ClickTimer = 0;
        menu.PageTimer = 0;
        PrepareMenuBackdrop(*this);
        ScanPictures(*this, 1);
        shell.FrameHandler = NewGameFrame;
        break;
    case ScreenPlay:
        if (!play.GameInProgress) {
            // A new puzzle replaces the one kept from before.
            EndGameInProgress(*this);
            DXSpriteEngine->Engine().FreeChildren();
            input.TargetSprite = nullptr;
            try {
                BuildPuzzle(*this);
            } catch (const PuzzleRefused&) {
                // A picture that cannot become a puzzle starts no game: back
                // to the main menu, where the player can choose another.
                DXTimer.SetEnabled(true);
                SetScreen(ScreenMainMenu);
                return;
            }
            play.GameInProgress = true;
            play.PuzzleComplete = false;
            menu.GamePicturePath = menu.PictureList[static_cast<size_t>(menu.PictureIndex)];
            menu.GamePictureIndex = menu.PictureIndex;
            play.PlayTimeMs = 0;
            play.StageTrack = 2 + random.Random(5);
            PlayTrack(*this, play.StageTrack);
        }
        menu.PendingAction = 0;
        menu.ClickTimer = 0;
        input.EscapePressed = false;
        play.PlayVisited = true;
        // A solved puzzle left during its finish goes on with its finish: it
        // is not tested, timed or applauded a second time.
        PutDownCarriedPieces(*this);
        play.FinishedTime = 0;
        shell.FrameHandler = PlayFrame;
        break;
    case ScreenLoadGame:
        ResetSubScreen(*this);
        PrepareMenuBackdrop(*this);
        shell.FrameHandler = LoadGameFrame;
        break;
    case ScreenSaveGame:
        ResetSubScreen(*this);
        menu.PendingAction = 0;
        records.SavedNoticeShown = false;
        records.SavedNoticeMs = 0;
        records.SlotNameBackup.clear();
        records.SlotNamesOnEntry = records.SlotNames;
        PrepareMenuBackdrop(*this);
        shell.FrameHandler = SaveGameFrame;
        break;
    case ScreenOptions:
        ResetSubScreen(*this);
        menu.Backup = {settings.RotatePieces, settings.MusicOn, settings.SoundsOn,
                       settings.MusicVolume, settings.SoundsVolume};
        PrepareMenuBackdrop(*this);
        shell.FrameHandler = OptionsFrame;
        break;
    case ScreenCredits:
        ResetSubScreen(*this);
        PrepareMenuBackdrop(*this);
        shell.FrameHandler = CreditsFrame;
        break;
    case ScreenExit:
        shell.FrameHandler = ExitFrame;
        break;
    case ScreenHighScores:
        ResetSubScreen(*this);
        PrepareMenuBackdrop(*this);
        shell.FrameHandler = HighScoresFrame;
        break;
    case ScreenFinished:
        EnterFinishedScreen(*this);
        break;
    default:
        // Numbers that belong to no screen only record the number.
        break;
    }
    DXTimer.SetEnabled(true);
}

}  // namespace velmar
