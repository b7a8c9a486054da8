// The play screen: toolbar, the two move passes, clock, completion and the
// finished picture.
#include "play/PlayScreen.h"

#include <array>
#include <cmath>
#include <string>

#include "app/Audio.h"
#include "app/MainForm.h"
#include "app/ScreenIds.h"
#include "app/Screens.h"
#include "display/DXDraw.h"
#include "display/ImageList.h"
#include "display/Sprite.h"
#include "menus/MenuFramework.h"

namespace velmar {

namespace {

constexpr std::array<ToolbarButton, 6> kButtons{{
    {"thint", 514, 575, 514, 573, 20, 19, false},
    {"tmouse", 545, 575, 553, 573, 17, 19, false},
    {"trotateleft", 582, 575, 582, 573, 32, 19, true},
    {"trotateright", 622, 575, 622, 573, 32, 19, true},
    {"timage", 662, 575, 665, 573, 26, 19, false},
    {"tmenu", 767, 571, 767, 573, 32, 19, false},
}};

// The finished picture stays this many whole seconds before the scores.
constexpr int kFinishedSeconds = 3;

bool ButtonActive(const TMainForm& form, const ToolbarButton& button) {
    return !button.turnTool || form.settings.RotatePieces;
}

bool OverButton(const TMainForm& form, const ToolbarButton& button) {
    return ButtonActive(form, button) && PointInRect(form, button.left, button.top, button.width, button.height);
}

void RunToolbarAction(TMainForm& form, int32_t action) {
    auto& input = form.input;
    switch (action) {
    case 1: input.CurrentTool = 2; break;
    case 2: input.CurrentTool = 1; break;
    case 3: input.CurrentTool = 3; break;
    case 4: input.CurrentTool = 4; break;
    case 5:
        input.CurrentTool = 1;
        if (TImageP* preview = PreviewSprite(form)) {
            if (preview->ShowingFull) ShowThumbnail(*preview);
            else ShowFullPicture(*preview);
        }
        input.LeftButtonDown = false;
        form.menu.PendingAction = 0;
        break;
    case 6:
        input.EscapePressed = true;
        input.CurrentTool = 1;
        break;
    default:
        break;
    }
}

void DrawPlayImage(TMainForm& form, const std::string& name, int x, int y, int pattern = 0) {
    TDirectDrawSurface* surface = form.dxdraw->Surface();
    if (!surface) return;
    form.imglist->Items().Find(name).Draw(*surface, x, y, pattern);
}

void AddSparkle(TMainForm& form) {
    const int r = form.random.Random(100);
    if (!(r > 10 && r < 20)) return;
    auto& picture = form.imglist->Items().Find("finished01");
    auto* sparkle = new TSclipire(&form.DXSpriteEngine->Engine());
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

void DrawClock(TMainForm& form) {
    DrawPlayImage(form, "ttime", 701, 573);
    const std::array<int, 5> patterns = ClockPatterns(form.play.PlayTimeMs);
    for (size_t i = 0; i < patterns.size(); ++i)
        if (patterns[i] >= 0) DrawPlayImage(form, "ttimec", 708 + 10 * static_cast<int>(i), 577, patterns[i]);
}

void DrawToolPointer(TMainForm& form) {
    const int x = form.input.MouseX, y = form.input.MouseY;
    if (x > 513 && y > 573) {
        DrawPlayImage(form, "mouse", x, y);
        return;
    }
    switch (form.input.CurrentTool) {
    case 2: DrawPlayImage(form, "mousehint", x - 11, y - 18); break;
    case 3: DrawPlayImage(form, "mouseleft", x - 11, y - 18); break;
    case 4: DrawPlayImage(form, "mouseright", x - 23, y - 18); break;
    default: DrawPlayImage(form, "mouse", x, y); break;
    }
}

}  // namespace

std::array<int, 5> ClockPatterns(uint32_t playTimeMs) {
    const uint32_t s = playTimeMs / 1000;
    const uint32_t m = s / 60;
    const int tens = static_cast<int>((m / 10) % 10);
    return {tens > 0 ? tens : -1, static_cast<int>(m % 10), 10, static_cast<int>((s % 60) / 10),
            static_cast<int>(s % 10)};
}

const ToolbarButton& ToolbarButtonAt(int number) { return kButtons.at(static_cast<size_t>(number - 1)); }

PlayContext MakePlayContext(TMainForm& form) {
    return PlayContext{form.input, form.puzzle, form.play, form.imgpiese->Items()};
}

TImageP* PreviewSprite(TMainForm& form) {
    TSpriteEngine& engine = form.DXSpriteEngine->Engine();
    if (engine.ChildCount() < 2) return nullptr;
    return dynamic_cast<TImageP*>(engine.Child(1));
}

void CheckCompletion(TMainForm& form) {
    auto& play = form.play;
    if (play.PuzzleComplete) return;
    const auto& puzzle = form.puzzle;
    play.PuzzleComplete = AllJoined(puzzle);
    if (!play.PuzzleComplete) return;

    TSpriteEngine& engine = form.DXSpriteEngine->Engine();
    if (engine.ChildCount() > 3) {
        if (auto* first = dynamic_cast<TPieceP*>(engine.Child(3))) {
            play.PictureLeft = static_cast<int32_t>(std::trunc(first->X + puzzle.CellWidth / 3));
            play.PictureTop = static_cast<int32_t>(std::trunc(first->Y + puzzle.CellHeight / 3));
        }
    }
    auto& full = form.imgpiese->Items().Items(0);
    full.SetTransparent(false);
    auto* picture = new TImageP(&engine, MakePlayContext(form));
    picture->Picture = &full;
    picture->Width = full.Width();
    picture->Height = full.Height();
    picture->X = play.PictureLeft;
    picture->Y = play.PictureTop;
    auto& topZ = form.puzzle.TopZ;
    if (picture->Z() < topZ) picture->SetZ(++topZ);
    for (int i = 0; i < engine.ChildCount(); ++i)
        if (auto* piece = dynamic_cast<TPieceP*>(engine.Child(i))) piece->MarkFree();
    PlaySound(form, "applause01");
}

void PlayFrame(TMainForm& form, int32_t lagCount) {
    auto& menu = form.menu;
    auto& input = form.input;
    auto& play = form.play;

    // 1-3: a toolbar press acts once its timer has run down past 600.
    if (menu.ClickTimer > 100 && menu.ClickTimer < 600) {
        RunToolbarAction(form, menu.PendingAction);
        menu.ClickTimer = 0;
    }
    if (input.LeftButtonDown)
        for (int b = 1; b <= 6; ++b)
            if (OverButton(form, kButtons[static_cast<size_t>(b - 1)])) MenuClick(form, b);
    if (menu.ClickTimer >= 600) menu.ClickTimer -= 2.0 * lagCount;

    // 4-5: the second pass moves every carried piece by the snap the first found.
    play.SnapMoved = false;
    auto& engine = *form.DXSpriteEngine;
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
                form.SetScreen(ScreenFinished);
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

    DrawPlayImage(form, "toolbar", 466, 569);
    for (const ToolbarButton& button : kButtons) {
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
        form.SetScreen(ScreenMainMenu);
    }
}

}  // namespace velmar
