// The play screen: toolbar, the two move passes, clock, completion and the
// finished picture.
#include "play/PlayScreen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/Screen.h"
#include "display/DXDraw.h"
#include "display/ImageList.h"
#include "display/Sprite.h"
#include "play/BuildPuzzle.h"
#include "play/PlayTable.h"
#include "ui/Audio.h"
#include "ui/GameContext.h"
#include "ui/MenuFramework.h"

namespace velmar {

namespace {

// clang-format off
#define TOOLBAR_BAR(image, x, y)
#define TOOLBAR_BUTTON(image, drawX, drawY, left, top, width, height, turns, action) \
    ToolbarButton{image, drawX, drawY, left, top, width, height, turns, MenuAction::action},
constexpr ToolbarButton kToolbarButtons[] = {
#include "play/Toolbar.inc"
};
#undef TOOLBAR_BAR
#undef TOOLBAR_BUTTON
#define TOOLBAR_BAR(image, x, y) {x, y}
#define TOOLBAR_BUTTON(...)
constexpr struct { int x, y; } kToolbarAt =
#include "play/Toolbar.inc"
;
#undef TOOLBAR_BAR
#undef TOOLBAR_BUTTON
// clang-format on

}  // namespace

const ToolbarButton& ToolbarButtonOf(MenuAction action) {
    for (const ToolbarButton& button : kToolbarButtons)
        if (button.action == action) return button;
    return kToolbarButtons[0];  // not reached: every caller asks for an action of the table
}

namespace {

void PlayFrame(GameContext& form, int32_t lagCount);

// The finished picture stays this many whole seconds before the scores.
constexpr int kFinishedSeconds = 3;

bool ButtonActive(const GameContext& form, const ToolbarButton& button) {
    return !button.turnTool || form.settings.RotatePieces;
}

bool OverButton(const GameContext& form, const ToolbarButton& button) {
    return ButtonActive(form, button) && PointInRect(form, button.left, button.top, button.width, button.height);
}

void RunToolbarAction(GameContext& form, MenuAction action) {
    auto& input = form.input;
    switch (action) {
    case MenuAction::Hint:
        input.CurrentTool = Tool::Hint;
        break;
    case MenuAction::PickUp:
        input.CurrentTool = Tool::PickUp;
        break;
    case MenuAction::TurnLeft:
        input.CurrentTool = Tool::TurnLeft;
        break;
    case MenuAction::TurnRight:
        input.CurrentTool = Tool::TurnRight;
        break;
    case MenuAction::Preview:
        input.CurrentTool = Tool::PickUp;
        if (PlayImageSprite* preview = Table(form).Preview()) {
            if (preview->ShowingFull)
                ShowThumbnail(*preview);
            else
                ShowFullPicture(*preview);
        }
        input.LeftButtonDown = false;
        form.menu.PendingAction = MenuAction::None;
        break;
    case MenuAction::LeavePlay:
        input.EscapePressed = true;
        input.CurrentTool = Tool::PickUp;
        break;
    default:
        break;
    }
}

void DrawPlayImage(GameContext& form, const std::string& name, int x, int y, int pattern = 0) {
    TDirectDrawSurface* surface = form.display->Surface();
    if (!surface) return;
    form.artImages->Items().Find(name).Draw(*surface, x, y, pattern);
}

void AddSparkle(GameContext& form) {
    const int r = form.random.Random(100);
    if (!(r > 10 && r < 20)) return;
    auto& picture = form.artImages->Items().Find("finished01");
    auto* sparkle = new Sparkle(&form.playEngine->Engine(), Table(form));
    sparkle->Picture = &picture;
    sparkle->Width = picture.Width();
    sparkle->Height = picture.Height();
    const auto& puzzle = form.puzzle;
    sparkle->X = form.play.PictureLeft + form.random.Random(puzzle.GridN * puzzle.CellWidth - sparkle->Width);
    sparkle->Y = form.play.PictureTop + form.random.Random(puzzle.GridN * puzzle.CellHeight - sparkle->Height);
    sparkle->SetZ(puzzle.TopZ + 1);
    sparkle->FrameCount = 30;
    sparkle->FrameSpeed = 0.04;
    sparkle->FrameLoop = true;
}

void DrawClock(GameContext& form) {
    DrawPlayImage(form, "ttime", 701, 573);
    const std::array<int, 5> patterns = ClockPatterns(form.play.PlayTimeMs);
    for (size_t i = 0; i < patterns.size(); ++i)
        if (patterns[i] >= 0) DrawPlayImage(form, "ttimec", 708 + 10 * static_cast<int>(i), 577, patterns[i]);
}

void DrawToolPointer(GameContext& form) {
    const int x = form.input.MouseX, y = form.input.MouseY;
    if (x > 513 && y > 573) {
        DrawPlayImage(form, "mouse", x, y);
        return;
    }
    switch (form.input.CurrentTool) {
    case Tool::Hint:
        DrawPlayImage(form, "mousehint", x - 11, y - 18);
        break;
    case Tool::TurnLeft:
        DrawPlayImage(form, "mouseleft", x - 11, y - 18);
        break;
    case Tool::TurnRight:
        DrawPlayImage(form, "mouseright", x - 23, y - 18);
        break;
    default:
        DrawPlayImage(form, "mouse", x, y);
        break;
    }
}

// While nothing moves of itself, the play screen only counts time until the
// clock shows its next second or the next completion check comes. A toolbar
// press on its way, a flashing piece, a sparkle or the finish is due at every
// frame.
uint32_t PlayNothingDueMs(const GameContext& form) {
    const auto& play = form.play;
    if (play.PuzzleComplete || form.input.LeftButtonDown || form.menu.ClickTimer > 100) return 0;
    if (play.CompletionCheckMs < 0 || play.CompletionCheckMs > 500) return 0;
    // A flashing piece or a sparkle is an animation under way.
    const PlayTable& table = Table(form);
    for (const PlayImageSprite* sprite : table.ImageSprites())
        if (sprite->FrameSpeed != 0) return 0;
    for (const Sparkle* sparkle : table.Sparkles())
        if (sparkle->FrameSpeed != 0) return 0;
    const uint32_t toNextSecond = 1000 - play.PlayTimeMs % 1000;
    // The check comes in the first frame that takes its count past 500.
    const auto toCompletionCheck = static_cast<uint32_t>(501 - play.CompletionCheckMs);
    return std::min(toNextSecond, toCompletionCheck);
}

}  // namespace

std::array<int, 5> ClockPatterns(uint32_t playTimeMs) {
    const uint32_t s = playTimeMs / 1000;
    const uint32_t m = s / 60;
    const int tens = static_cast<int>((m / 10) % 10);
    return {tens > 0 ? tens : -1, static_cast<int>(m % 10), 10, static_cast<int>((s % 60) / 10),
            static_cast<int>(s % 10)};
}

PlayContext MakePlayContext(GameContext& form) { return PlayContext{form.input, form.puzzle, form.play, Table(form)}; }

namespace {

// Every join of the solved picture made: the finished picture replaces the
// pieces and the applause plays.
void CheckCompletion(GameContext& form) {
    auto& play = form.play;
    if (play.PuzzleComplete) return;
    const auto& puzzle = form.puzzle;
    play.PuzzleComplete = AllJoined(puzzle);
    if (!play.PuzzleComplete) return;

    PlayTable& table = Table(form);
    // The picture lies where the first piece cut (row 1, column 1) shows it.
    if (!table.Pieces().empty()) {
        const PieceSprite* first = table.Pieces().front();
        play.PictureLeft = static_cast<int32_t>(std::trunc(first->X + puzzle.CellWidth / 3));
        play.PictureTop = static_cast<int32_t>(std::trunc(first->Y + puzzle.CellHeight / 3));
    }
    auto& full = *table.FramedImage();
    full.SetTransparent(false);
    auto* picture = new PlayImageSprite(&form.playEngine->Engine(), MakePlayContext(form));
    table.SetFinishedPicture(*picture);
    picture->Picture = &full;
    picture->Width = full.Width();
    picture->Height = full.Height();
    picture->X = play.PictureLeft;
    picture->Y = play.PictureTop;
    auto& topZ = form.puzzle.TopZ;
    if (picture->Z() < topZ) picture->SetZ(++topZ);
    for (PieceSprite* piece : table.Pieces()) piece->MarkFree();
    PlaySound(form, "applause01");
}

// Nothing is carried when play is entered: a group still carried when play
// was left is put down where it was left, so it neither jumps to the pointer
// nor is taken for a piece lying on the table.
void PutDownCarriedPieces(GameContext& form) {
    for (PlayImageSprite* sprite : Table(form).ImageSprites())
        if (sprite->Held) sprite->ToggleHeld();
    form.input.HoldingPiece = false;
}

}  // namespace

FrameFn EnterPlay(GameContext& form) {
    if (!form.play.GameInProgress) {
        form.playEngine->Engine().FreeChildren();
        try {
            BuildPuzzle(form);
        } catch (const PuzzleRefused&) {
            // A picture that cannot become a puzzle starts no game: back to
            // the main menu, where the player can choose another.
            form.frameTimer.SetEnabled(true);
            form.SetScreen(Screen::MainMenu);
            return nullptr;
        }
        form.play.GameInProgress = true;
        form.play.PuzzleComplete = false;
        form.menu.GamePicturePath = form.menu.PictureList[static_cast<size_t>(form.menu.PictureIndex)];
        form.menu.GamePictureIndex = form.menu.PictureIndex;
        form.play.PlayTimeMs = 0;
        form.play.StageTrack = 2 + form.random.Random(5);
        PlayTrack(form, form.play.StageTrack);
    }
    form.menu.PendingAction = MenuAction::None;
    form.menu.ClickTimer = 0;
    form.input.EscapePressed = false;
    form.play.PlayVisited = true;
    // A solved puzzle left during its finish goes on with its finish: it is
    // not tested, timed or applauded a second time.
    PutDownCarriedPieces(form);
    form.play.FinishedTime = 0;
    return PlayFrame;
}

namespace {

void PlayFrame(GameContext& form, int32_t lagCount) {
    auto& menu = form.menu;
    auto& input = form.input;
    auto& play = form.play;

    // A toolbar press acts once its timer has run down past 600.
    if (menu.ClickTimer > 100 && menu.ClickTimer < 600) {
        RunToolbarAction(form, menu.PendingAction);
        menu.ClickTimer = 0;
    }
    if (input.LeftButtonDown)
        for (const ToolbarButton& button : kToolbarButtons)
            if (OverButton(form, button)) MenuClick(form, button.action);
    if (menu.ClickTimer >= 600) menu.ClickTimer -= 2.0 * lagCount;

    // The second pass moves every carried piece by the snap the first found.
    play.SnapMoved = false;
    auto& engine = *form.playEngine;
    engine.Move(lagCount);
    engine.Move(0);
    engine.FreeMarked();
    engine.Draw();

    bool finishEnded = false;
    if (play.PuzzleComplete) {
        if (!input.FinishPaused) {
            DrawPlayImage(form, "pause", 707, 586);
            play.FinishedTime += lagCount;
            if (play.FinishedTime / 1000 > kFinishedSeconds) {
                form.SetScreen(Screen::Finished);
                finishEnded = true;
            }
        }
        DrawPlayImage(form, "welldone", 305, 20);
        AddSparkle(form);
    } else {
        play.PlayTimeMs += static_cast<uint32_t>(lagCount);
        play.CompletionCheckMs += lagCount;
        if (play.CompletionCheckMs > 500) {
            CheckCompletion(form);
            play.CompletionCheckMs -= 500;
        }
    }

    DrawPlayImage(form, "toolbar", kToolbarAt.x, kToolbarAt.y);
    for (const ToolbarButton& button : kToolbarButtons) {
        std::string name = button.image;
        if (OverButton(form, button)) name += menu.ClickTimer > 700 ? "jos" : "sel";
        DrawPlayImage(form, name, button.drawX, button.drawY);
    }
    DrawClock(form);
    DrawToolPointer(form);

    // The last picture of the finish is still drawn, but the screen has
    // switched: an Escape of this frame was meant for the finish, which is
    // over, and the player goes on to the scores' name entry.
    if (finishEnded) {
        input.EscapePressed = false;
        return;
    }
    if (input.EscapePressed) {
        input.EscapePressed = false;
        play.PlayVisited = false;
        form.SetScreen(Screen::MainMenu);
        return;
    }
}

}  // namespace

FrameDue PlayNextDue(const GameContext& form) { return FrameDue::StillFor(PlayNothingDueMs(form)); }

}  // namespace velmar
