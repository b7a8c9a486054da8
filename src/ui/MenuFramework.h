// What every menu screen shares: strict hit rectangles, the click timer that
// turns a click into a press, a slide-out and then the action, the sliding
// Back and OK buttons, Escape as Back, the drifting backdrop, the text font,
// the small logo and the pointer.
//
// A sub-menu screen's frame, in this order:
//   if (SlideBottomButtons(form, dt)) { ...carry out menu.PendingAction...; return; }
//   if (form.input.LeftButtonDown) { ...PointInRect / MenuClick ... }
//   FallMenuTimers(form, dt);
//   EscapeAsBack(form, backAction);
//   DrawMenuBackdrop(form, dt);
//   DrawSmallLogo(form);
//   ...the screen's own images and texts (DrawImage, DrawMenuText)...
//   DrawBottomButtons(form, "bok");   // or DrawBackButton(form) without OK
//   DrawPointer(form);
#pragma once

#include <cstdint>
#include <string>

#include "core/MenuAction.h"
#include "ui/FrameDue.h"

namespace velmar {

class GameContext;

// Rest and off-screen positions of the bottom buttons (drawn at Y 549).
constexpr double BackRestX = 62;
constexpr double OkRestX = 628;
constexpr double BackGoneX = -150;
constexpr double OkGoneX = 850;
constexpr int BottomButtonY = 549;

// Hit rectangles of the bottom buttons (left, top, width, height).
struct HitRect {
    int left, top, width, height;
};
constexpr HitRect BackButtonRect{62, 549, 89, 24};
constexpr HitRect OkButtonRect{628, 549, 89, 24};

// True when left < MouseX < left + width and top < MouseY < top + height:
// every edge is outside.
bool PointInRect(const GameContext& form, int left, int top, int width, int height);
inline bool PointInRect(const GameContext& form, const HitRect& r) {
    return PointInRect(form, r.left, r.top, r.width, r.height);
}

// Arms the click timer with an action. Only the first frame of a press
// sounds ("click2" once play has been visited, else "click"), and Escape's
// Back is silent; a later click replaces the pending action.
void MenuClick(GameContext& form, MenuAction action);
// The page buttons' own timer (new-game screen): "click2" on the first frame.
void PageClick(GameContext& form, MenuAction action);

// The image a button shows: base + "jos" while pressed (pointer over it and
// ClickTimer above 700), base + "sel" with the pointer over it, else base.
std::string ButtonLook(const GameContext& form, const std::string& base, bool pointerOver);

// The slide step of the bottom buttons. With ClickTimer 0 they slide in at
// inRate px/ms and stop at their rest places; below 500 they slide out at
// 1.2 px/ms. Returns true when the screen must carry out PendingAction: OK
// has passed 850 or, for a screen without OK (withOk false), Back has
// reached -150.
bool SlideBottomButtons(GameContext& form, double dt, double inRate = 1.2, bool withOk = true);

// ClickTimer falls by 2/ms while 500 or more; PageTimer by 3/ms while 800 or more.
void FallMenuTimers(GameContext& form, double dt);

// A sub-screen's start: the Back and OK buttons off-screen, no click running.
void ResetBottomButtons(GameContext& form);

// Escape acts as a (silent) click on the screen's Back action.
void EscapeAsBack(GameContext& form, MenuAction backAction);

// Moves, cleans up and draws the menu engine: the tiled background with its
// drifting pieces.
void DrawMenuBackdrop(GameContext& form, int32_t dt);
// The main menu's and the credits' next moment, asked once their frame has
// run: while only the drift moves (title and buttons at rest, no click), at
// the drift's pace; otherwise at once. The other menu screens answer for
// themselves (menus/MenuScreens.h).
FrameDue MenuNextDue(const GameContext& form);

// The Back and OK buttons have slid in and no click or page turn runs.
bool BottomButtonsAtRest(const GameContext& form);
// A screen's answer to the loop: when nothing on it moves but the drift and
// things as slow as it (a caret's blink), frames at the drift's pace (48 ms
// apart, no drifting piece moving more than a pixel between two) until the
// next input; otherwise at once.
FrameDue DueAtTheDriftsPaceIf(bool onlyTheDriftMoves);

// Draws an image of the artwork archive at (x, y), pattern 0.
void DrawImage(GameContext& form, const std::string& name, int x, int y);

// The menus' text: Arial bold, RGB (255, 208, 183), transparent background.
constexpr uint32_t MenuTextColor = 0x00B7D0FF;  // TColor, 0x00BBGGRR
void DrawMenuText(GameContext& form, int x, int y, const std::string& text, int size = 12);
int MenuTextWidth(GameContext& form, const std::string& text, int size = 12);
// The text as shown, cut with an ellipsis so that it is at most maxWidth
// pixels wide: a long name stays inside its column.
std::string FitMenuText(GameContext& form, const std::string& text, int maxWidth, int size = 12);

void DrawSmallLogo(GameContext& form);     // "velmarmic" at (10, 10)
void DrawTitle(GameContext& form, int y);  // "velmar4000" at (187, y)
// Back at (trunc BackButtonX, 549) and, unless okBase is empty, the OK-side
// button okBase at (trunc OkButtonX, 549).
void DrawBottomButtons(GameContext& form, const std::string& okBase = "bok");
void DrawPointer(GameContext& form);  // "mouse" at the pointer

}  // namespace velmar
