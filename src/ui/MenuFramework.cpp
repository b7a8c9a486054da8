#include "ui/MenuFramework.h"

#include <cmath>

#include "display/DXDraw.h"
#include "display/ImageList.h"
#include "display/Sprite.h"
#include "display/Surface.h"
#include "platform/TextEncoding.h"
#include "ui/Audio.h"
#include "ui/GameContext.h"

namespace velmar {

namespace {
int Trunc(double v) { return static_cast<int>(std::trunc(v)); }

// The drift's pieces move at most 18 px a second and turn to their next
// animation frame ten times a second: frames 48 ms apart still show every
// pixel of the drift and every animation frame, one at a time.
constexpr uint32_t kDriftPaceMs = 48;

// True when nothing but the drift moves on the screen: its title and
// buttons have come to rest and no click is running. Only the main menu and
// the credits ask here; the other menu screens answer for themselves.
bool OnlyTheDriftMoves(const GameContext& form) {
    const auto& menu = form.menu;
    if (menu.ClickTimer != 0 || menu.PageTimer != 0) return false;
    switch (form.shell.CurrentScreen) {
    case Screen::MainMenu:
        return form.shell.TitleY >= 10 && menu.RightSlideX == 300 && menu.LeftSlideX == 300;
    case Screen::Credits:
        return menu.BackButtonX == BackRestX;
    default:
        return false;
    }
}
}  // namespace

bool PointInRect(const GameContext& form, int left, int top, int width, int height) {
    const int x = form.input.MouseX, y = form.input.MouseY;
    return left < x && x < left + width && top < y && y < top + height;
}

void MenuClick(GameContext& form, MenuAction action) {
    auto& menu = form.menu;
    if (menu.ClickTimer == 0 && !form.input.EscapePressed) PlaySound(form, form.play.PlayVisited ? "click2" : "click");
    menu.PendingAction = action;
    menu.ClickTimer = 1000;
}

void PageClick(GameContext& form, MenuAction action) {
    auto& menu = form.menu;
    if (menu.PageTimer == 0 && !form.input.EscapePressed) PlaySound(form, "click2");
    menu.PendingAction = action;
    menu.PageTimer = 1000;
}

std::string ButtonLook(const GameContext& form, const std::string& base, bool pointerOver) {
    if (!pointerOver) return base;
    return form.menu.ClickTimer > 700 ? base + "jos" : base + "sel";
}

bool SlideBottomButtons(GameContext& form, double dt, double inRate, bool withOk) {
    auto& menu = form.menu;
    if (menu.ClickTimer == 0) {
        if (menu.BackButtonX < BackRestX) {
            menu.BackButtonX += inRate * dt;
            if (menu.BackButtonX > BackRestX) menu.BackButtonX = BackRestX;
        }
        if (menu.OkButtonX > OkRestX) {
            menu.OkButtonX -= inRate * dt;
            if (menu.OkButtonX < OkRestX) menu.OkButtonX = OkRestX;
        }
        return false;
    }
    if (menu.ClickTimer >= 500) return false;  // the press phase: nothing moves
    if (menu.BackButtonX > BackGoneX) menu.BackButtonX -= 1.2 * dt;
    if (menu.OkButtonX < OkGoneX) menu.OkButtonX += 1.2 * dt;
    // Back stops sliding at -150, so a screen without OK acts once it is
    // there (a Back landing exactly on -150 must not leave the screen stuck).
    return withOk ? menu.OkButtonX >= OkGoneX : menu.BackButtonX <= BackGoneX;
}

void FallMenuTimers(GameContext& form, double dt) {
    auto& menu = form.menu;
    if (menu.ClickTimer >= 500) menu.ClickTimer -= 2 * dt;
    if (menu.PageTimer >= 800) menu.PageTimer -= 3 * dt;
}

void ResetBottomButtons(GameContext& form) {
    form.menu.BackButtonX = BackButtonOffX;
    form.menu.OkButtonX = OkButtonOffX;
    form.menu.ClickTimer = 0;
}

void EscapeAsBack(GameContext& form, MenuAction backAction) {
    if (!form.input.EscapePressed) return;
    MenuClick(form, backAction);  // silent: EscapePressed is still set
    form.input.EscapePressed = false;
}

void DrawMenuBackdrop(GameContext& form, int32_t dt) {
    auto& engine = *form.menuEngine;
    engine.Move(dt);
    engine.FreeMarked();
    engine.Draw();
}

FrameDue MenuNextDue(const GameContext& form) { return DueAtTheDriftsPaceIf(OnlyTheDriftMoves(form)); }

bool BottomButtonsAtRest(const GameContext& form) {
    const auto& menu = form.menu;
    return menu.ClickTimer == 0 && menu.PageTimer == 0 && menu.BackButtonX == BackRestX && menu.OkButtonX == OkRestX;
}

FrameDue DueAtTheDriftsPaceIf(bool onlyTheDriftMoves) {
    return onlyTheDriftMoves ? FrameDue::In(kDriftPaceMs) : FrameDue::EveryFrame();
}

void DrawImage(GameContext& form, const std::string& name, int x, int y) {
    form.artImages->Items().Find(name).Draw(*form.display->Surface(), x, y, 0);
}

namespace {

// Draws a button at (x, y) in the look that its hit rectangle gives.
void DrawButton(GameContext& form, const std::string& base, int x, int y, const HitRect& hit) {
    DrawImage(form, ButtonLook(form, base, PointInRect(form, hit)), x, y);
}

TDirectDrawSurfaceCanvas& MenuCanvas(GameContext& form, int size) {
    auto& canvas = form.display->Surface()->Canvas();
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Font.Name = "Arial";
    canvas.Font.Bold = true;
    canvas.Font.Size = size;
    canvas.Font.Color = MenuTextColor;
    return canvas;
}
}  // namespace

void DrawMenuText(GameContext& form, int x, int y, const std::string& text, int size) {
    auto& canvas = MenuCanvas(form, size);
    canvas.TextOut(x, y, text);
    canvas.Release();
}

int MenuTextWidth(GameContext& form, const std::string& text, int size) {
    auto& canvas = MenuCanvas(form, size);
    const int width = canvas.TextWidth(text);
    canvas.Release();
    return width;
}

std::string FitMenuText(GameContext& form, const std::string& text, int maxWidth, int size) {
    if (MenuTextWidth(form, text, size) <= maxWidth) return text;
    // In UTF-8 from here, so that the ellipsis can follow any name.
    std::u32string characters;
    DecodeUtf8(DisplayUtf8(text), characters);
    static const std::string kEllipsis = "\xE2\x80\xA6";
    auto cutTo = [&](size_t count) { return EncodeUtf8(characters.substr(0, count)) + kEllipsis; };
    // The longest start that fits with the ellipsis (widths grow with length).
    size_t fits = 0, tooLong = characters.size();
    while (tooLong - fits > 1) {
        const size_t middle = (fits + tooLong) / 2;
        if (MenuTextWidth(form, cutTo(middle), size) <= maxWidth)
            fits = middle;
        else
            tooLong = middle;
    }
    return cutTo(fits);
}

void DrawSmallLogo(GameContext& form) { DrawImage(form, "velmarmic", 10, 10); }

void DrawTitle(GameContext& form, int y) { DrawImage(form, "velmar4000", 187, y); }

void DrawBottomButtons(GameContext& form, const std::string& okBase) {
    if (!okBase.empty()) DrawButton(form, okBase, Trunc(form.menu.OkButtonX), BottomButtonY, OkButtonRect);
    DrawButton(form, "bback", Trunc(form.menu.BackButtonX), BottomButtonY, BackButtonRect);
}

void DrawPointer(GameContext& form) { DrawImage(form, "mouse", form.input.MouseX, form.input.MouseY); }

}  // namespace velmar
