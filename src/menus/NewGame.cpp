// Choosing the next puzzle: pages of fifteen thumbnails, the grid size, the
// rotation switch, Play and Back.
#include <cmath>

#include "core/PuzzleState.h"
#include "core/Screen.h"
#include "display/Color565.h"
#include "display/DXDraw.h"
#include "display/ImageList.h"
#include "display/PictureLoader.h"
#include "menus/MenuScreens.h"
#include "menus/PictureOffer.h"
#include "records/PictureScan.h"
#include "ui/Audio.h"
#include "ui/GameContext.h"
#include "ui/MenuFramework.h"
#include "ui/Notice.h"

namespace velmar {

namespace {

void NewGameFrame(GameContext& form, int32_t lagCount);

int Trunc(double v) { return static_cast<int>(std::trunc(v)); }

// hit is where clicks count. x and dy place the image below GridButtonsY, which rests at 519, the
// top of the first row's hit rects (547 = 519 + 28 for the second row).
struct GridButton {
    HitRect hit;
    const char* image;
    int dy;  // below GridButtonsY
    int x;
};
// Indexed by grid size code minus one, so code 1 draws b3x3 and code 6 draws b8x8.
constexpr GridButton kGridButtons[6] = {
    {{181, 519, 38, 28}, "b3x3", 0, 181},  {{219, 519, 37, 28}, "b4x4", 0, 219},  {{256, 519, 37, 28}, "b5x5", 0, 256},
    {{181, 547, 38, 27}, "b6x6", 28, 181}, {{219, 547, 37, 27}, "b7x7", 28, 219}, {{256, 547, 37, 27}, "b8x8", 28, 256},
};
constexpr HitRect kRotationRect{335, 551, 181, 21};
constexpr HitRect kNextRect{604, 500, 81, 21};
constexpr HitRect kPrevRect{518, 500, 81, 21};

// Why the chosen picture cannot be played, or empty when it can.
std::string CannotPlayReason(GameContext& form) {
    auto& menu = form.menu;
    if (menu.PictureList.empty()) return "There are no pictures in the Images folder.";
    if (menu.PictureIndex < 0 || static_cast<size_t>(menu.PictureIndex) >= menu.PictureList.size())
        return "Choose a picture first.";
    const std::string& path = menu.PictureList[static_cast<size_t>(menu.PictureIndex)];
    PictureData picture;
    try {
        // The thumbnails still to be made wait; one being made finishes
        // before this decode starts, so the two never add up.
        MemoryGate::Hold hold;
        // Without a thumbnailer no memory is taken from the gate and the decode runs at once. The
        // hold lasts to the end of the try block, covering LoadBoardPicture.
        if (form.thumbnailer) {
            // Pending thumbnails are dropped here, which is why StartPuzzle rescans the page when
            // the picture is refused.
            ForgetPendingThumbnails(form);
            const PictureFileInfo file = ReadPictureFileHeader(path);
            hold = form.thumbnailer->Gate().Take(DecodeMemory(file.header, file.fileBytes));
        }
        picture = LoadBoardPicture(path);
    } catch (const PictureUnreadable&) {
        return "This picture cannot be opened.";
    }
    if (!PictureFitsGrid(picture.width, picture.height, form.settings.GridSizeCode))
        return "This picture is too small for so many pieces.";
    // The build takes it from here rather than decoding it again.
    menu.CheckedPicturePath = path;
    menu.CheckedPicture = std::move(picture);
    return {};
}

void StartPuzzle(GameContext& form) {
    const std::string reason = CannotPlayReason(form);
    if (!reason.empty()) {
        // The screen stays: the buttons come back and the player is told why,
        // and the thumbnails put off for the decode are made after all.
        ScanPictures(form, form.menu.CurrentPage);
        ShowNotice(form, reason);
        // With ClickTimer back at 0 and no pending action, Slide brings the buttons back in on the
        // next frame instead of sliding them further out.
        form.menu.ClickTimer = 0;
        form.menu.PendingAction = MenuAction::None;
        return;
    }
    form.play.GameInProgress = false;
    form.SetScreen(Screen::Play);
}

// Returns true when the screen has been left.
bool Slide(GameContext& form, double dt) {
    auto& menu = form.menu;
    if (menu.ClickTimer == 0) {
        if (menu.GridButtonsY > 519) {
            menu.GridButtonsY -= 0.8 * dt;
            if (menu.GridButtonsY < 519) menu.GridButtonsY = 519;
        }
        SlideBottomButtons(form, dt, 0.8);
        return false;
    }
    if (menu.ClickTimer >= 500) return false;
    if (menu.GridButtonsY < 650) menu.GridButtonsY += 1.2 * dt;
    if (!SlideBottomButtons(form, dt)) return false;
    if (menu.PendingAction == MenuAction::Ok) {
        StartPuzzle(form);
        // A refused picture keeps the screen, so this returns false and the frame goes on to draw
        // the notice.
        return form.shell.CurrentScreen != Screen::NewGame;
    }
    if (menu.PendingAction == MenuAction::Back) {
        form.SetScreen(Screen::MainMenu);
        return true;
    }
    // No action left to carry out: the buttons come back.
    menu.ClickTimer = 0;
    return false;
}

// Acts only while PageTimer is strictly between 0 and 800, then zeroes it, so one page click turns
// at most one page. The first and last pages do not wrap.
void TurnPage(GameContext& form) {
    auto& menu = form.menu;
    if (menu.PageTimer <= 0 || menu.PageTimer >= 800) return;
    if (menu.PendingAction == MenuAction::NextPage && menu.CurrentPage < menu.PageCount) {
        ++menu.CurrentPage;
        ScanPictures(form, menu.CurrentPage);
    } else if (menu.PendingAction == MenuAction::PreviousPage && menu.CurrentPage > 1) {
        --menu.CurrentPage;
        ScanPictures(form, menu.CurrentPage);
    }
    menu.PageTimer = 0;
}

void Choose(GameContext& form, const char* sound) {
    // The press is cleared so that later code on this frame does not take it again.
    form.input.LeftButtonDown = false;
    PlaySound(form, sound);
}

void Clicks(GameContext& form) {
    auto& menu = form.menu;
    if (PointInRect(form, OkButtonRect)) MenuClick(form, MenuAction::Ok);
    if (PointInRect(form, BackButtonRect)) MenuClick(form, MenuAction::Back);
    // While Play or Back is under way the page stays: a page click would
    // take the place of their action.
    const bool leaving = menu.ClickTimer > 0;
    if (!leaving && PointInRect(form, kNextRect)) PageClick(form, MenuAction::NextPage);
    if (!leaving && PointInRect(form, kPrevRect)) PageClick(form, MenuAction::PreviousPage);
    if (PointInRect(form, kRotationRect)) {
        form.settings.RotatePieces = !form.settings.RotatePieces;
        Choose(form, "pickup");
        return;
    }
    for (int code = 1; code <= 6; ++code) {
        if (PointInRect(form, kGridButtons[code - 1].hit)) {
            form.settings.GridSizeCode = static_cast<uint8_t>(code);
            Choose(form, "pickup");
            return;
        }
    }
    for (int col = 0; col <= 4; ++col) {
        for (int row = 0; row <= 2; ++row) {
            // Cells are numbered down each column first: on page 2, column 1, row 2 is index 15 +
            // 3 + 2 = 20.
            if (!PointInRect(form, col * 120 + 99, row * 95 + 211, 100, 85)) continue;
            const int32_t index = (menu.CurrentPage - 1) * PicturesPerPage + col * 3 + row;
            // An empty cell of the last page chooses nothing.
            if (index >= static_cast<int32_t>(menu.PictureList.size())) return;
            menu.PictureIndex = static_cast<int16_t>(index);
            Choose(form, "click2");
            return;
        }
    }
}

// Thumbnails holds an art-image index per picture, or a negative value while none exists. A
// negative or out-of-range index yields null, so a thumbnail not yet made is simply not drawn.
TPictureCollectionItem* ThumbnailOf(GameContext& form, size_t k) {
    const auto& thumbs = form.menu.Thumbnails;
    if (k >= thumbs.size() || thumbs[k] < 0) return nullptr;
    auto& images = form.artImages->Items();
    if (thumbs[k] >= images.Count()) return nullptr;
    return &images.Items(thumbs[k]);
}

// A one-pixel frame drawn as four thin fills.
void OutlineRect(TDirectDrawSurface& surface, int left, int top, int right, int bottom, uint16_t pixel) {
    surface.FillRect({left, top, right, top + 1}, pixel);
    surface.FillRect({left, bottom - 1, right, bottom}, pixel);
    surface.FillRect({left, top, left + 1, bottom}, pixel);
    surface.FillRect({right - 1, top, right, bottom}, pixel);
}

void DrawThumbnails(GameContext& form) {
    auto& menu = form.menu;
    if (menu.PageCount == 0) return;
    auto& surface = *form.display->Surface();
    const size_t first = static_cast<size_t>(menu.CurrentPage - 1) * PicturesPerPage;
    for (size_t k = 0; k < PicturesPerPage && first + k < menu.PictureList.size(); ++k) {
        auto* thumb = ThumbnailOf(form, first + k);
        if (thumb) thumb->Draw(surface, static_cast<int>(k / 3) * 120 + 100, static_cast<int>(k % 3) * 95 + 213, 0);
    }
    // The frame is drawn only when the chosen picture lies on the page shown; index 20 is on page
    // 20 / 15 + 1 = 2.
    if (menu.PictureIndex < 0 || menu.PictureIndex / PicturesPerPage + 1 != menu.CurrentPage) return;
    auto* selected = ThumbnailOf(form, static_cast<size_t>(menu.PictureIndex));
    if (!selected) return;
    const int k = menu.PictureIndex % PicturesPerPage;
    const int x0 = (k / 3) * 120, y0 = (k % 3) * 95;
    const int W = selected->Width(), H = selected->Height();
    // Three nested frames ring the thumbnail drawn at (x0 + 100, y0 + 213), from W + 2 by H + 2
    // wide out to W + 6 by H + 6.
    OutlineRect(surface, x0 + 99, y0 + 212, x0 + 101 + W, y0 + 214 + H, RgbTo565(0xEFA96B));
    OutlineRect(surface, x0 + 98, y0 + 211, x0 + 102 + W, y0 + 215 + H, RgbTo565(0xA86326));
    OutlineRect(surface, x0 + 97, y0 + 210, x0 + 103 + W, y0 + 216 + H, RgbTo565(0xFFC794));
}

void DrawPageButton(GameContext& form, const std::string& base, const HitRect& hit) {
    std::string name = base;
    // A hovered button gets the "sel" image, or "jos" while PageTimer is above 800.
    if (PointInRect(form, hit)) name += form.menu.PageTimer > 800 ? "jos" : "sel";
    DrawImage(form, name, hit.left, hit.top);
}

}  // namespace

FrameFn EnterNewGame(GameContext& form) {
    ResetBottomButtons(form);
    // The grid buttons start at GridButtonsOffY, and Slide raises them to 519.
    form.menu.GridButtonsY = GridButtonsOffY;
    form.menu.PageTimer = 0;
    PrepareMenuBackdrop(form);
    ScanPictures(form, 1);
    return NewGameFrame;
}

namespace {

void NewGameFrame(GameContext& form, int32_t dt) {
    auto& menu = form.menu;
    // Once Slide has switched screens, the frame stops before anything reads or draws this
    // screen's state.
    if (Slide(form, dt)) return;
    TurnPage(form);
    // Finished thumbnails and copies are picked up before drawing, so they appear on this very
    // frame.
    CollectThumbnails(form);
    CollectPictureCopies(form);
    if (form.input.LeftButtonDown) Clicks(form);
    FallMenuTimers(form, dt);
    EscapeAsBack(form, MenuAction::Back);
    DrawMenuBackdrop(form, dt);
    DrawTitle(form, 10);
    DrawThumbnails(form);
    DrawPageButton(form, "bnext", kNextRect);
    DrawPageButton(form, "bprev", kPrevRect);
    DrawBottomButtons(form, "bplay");
    const int y0 = Trunc(menu.GridButtonsY);
    for (int code = 1; code <= 6; ++code) {
        const auto& button = kGridButtons[code - 1];
        std::string name = button.image;
        if (code == form.settings.GridSizeCode) name += "sel";
        DrawImage(form, name, button.x, y0 + button.dy);
    }
    DrawImage(form, form.settings.RotatePieces ? "benables" : "benable", 337, y0 + 34);
    DrawPointer(form);
}

}  // namespace

FrameDue NewGameNextDue(const GameContext& form) {
    // Thumbnails and copies still coming are shown as they come: every frame.
    const bool making = form.thumbnailer && form.thumbnailer->Busy();
    const bool copying = form.pictureCopier && form.pictureCopier->Busy();
    // The exact comparison with 519 works because Slide clamps GridButtonsY there. Until then, and
    // while anything is still being made, every frame is due.
    return DueAtTheDriftsPaceIf(BottomButtonsAtRest(form) && form.menu.GridButtonsY == 519 && !making && !copying);
}

}  // namespace velmar
