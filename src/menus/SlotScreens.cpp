// The load and save screens: eight named slots, the selection arrows, the
// slot name typed on the save screen and the saved-game notice.
#include "core/Screen.h"
#include "menus/MenuScreens.h"
#include "records/SavedGames.h"
#include "ui/GameContext.h"
#include "ui/MenuFramework.h"
#include "ui/Notice.h"

namespace velmar {

namespace {

void LoadGameFrame(GameContext& form, int32_t lagCount);
void SaveGameFrame(GameContext& form, int32_t lagCount);

constexpr const char* kEmptySlot = "Empty Slot";
constexpr int kSlotCount = 8;
constexpr int kSlotNameMaxWidth = 510;

int SlotTop(int slot) { return slot * 38 + 170; }

std::string& SelectedName(GameContext& form) {
    return form.records.SlotNames[static_cast<size_t>(form.records.SelectedSlot)];
}

// The frames, the names and the arrows beside the selected slot.
void DrawSlots(GameContext& form) {
    for (int i = 1; i <= kSlotCount; ++i) DrawImage(form, "loc", 138, SlotTop(i));
    for (int i = 1; i <= kSlotCount; ++i)
        DrawMenuText(form, 145, i * 38 + 178,
                     FitMenuText(form, form.records.SlotNames[static_cast<size_t>(i)], kSlotNameMaxWidth));
    const int arrowY = form.records.SelectedSlot * 38 + 167;
    DrawImage(form, "sageata01", 115, arrowY);
    DrawImage(form, "sageata02", 665, arrowY);
}

// A save was made on this visit: "Game saved" is up, or the screen is
// leaving after it. Its name stands, and no click or Escape is taken.
bool SaveMade(const GameContext& form) {
    return form.records.SavedNoticeShown || form.menu.PendingAction == MenuAction::Ok;
}

bool PointInSlot(const GameContext& form, int slot) { return PointInRect(form, 138, SlotTop(slot), 523, 33); }

// Selecting a slot to name it: an emptied "Empty Slot" gets its name back
// first, and a slot still named "Empty Slot" is cleared for typing.
void SelectSlotForNaming(GameContext& form, int slot) {
    auto& records = form.records;
    if (!records.SlotNameBackup.empty()) SelectedName(form) = records.SlotNameBackup;
    records.SelectedSlot = slot;
    records.EditingSlotName = true;
    std::string& name = SelectedName(form);
    if (name == kEmptySlot) {
        name.clear();
        records.SlotNameBackup = kEmptySlot;
    } else {
        records.SlotNameBackup.clear();
    }
}

// OK on the save screen. The file is written first and "Game saved" shown
// only once it is; a game that cannot be saved (a solved puzzle, a file
// that cannot be written) leaves the slot named as it was, with a notice.
void SaveIntoSelectedSlot(GameContext& form) {
    auto& records = form.records;
    const int slot = records.SelectedSlot;
    std::string& name = SelectedName(form);
    records.EditingSlotName = false;
    const std::string before = records.SlotNamesOnEntry[static_cast<size_t>(slot)];
    if (!CanSaveGame(form)) {
        name = before;
        records.SlotNameBackup.clear();
        ShowNotice(form, "A solved puzzle cannot be saved");
        return;
    }
    if (name.empty()) name = "Save " + std::to_string(slot);
    if (!SaveGame(form, slot)) {
        name = before;
        records.SlotNameBackup.clear();
        return;
    }
    records.SlotNamesOnEntry[static_cast<size_t>(slot)] = name;
    // Nothing may give the slot its old name back now.
    records.SlotNameBackup.clear();
    records.SavedNoticeShown = true;
    form.menu.ClickTimer = 1000;
}

}  // namespace

FrameFn EnterLoadGame(GameContext& form) {
    ResetBottomButtons(form);
    PrepareMenuBackdrop(form);
    return LoadGameFrame;
}

FrameFn EnterSaveGame(GameContext& form) {
    ResetBottomButtons(form);
    form.menu.PendingAction = MenuAction::None;
    form.records.SavedNoticeShown = false;
    form.records.SavedNoticeMs = 0;
    form.records.SlotNameBackup.clear();
    form.records.SlotNamesOnEntry = form.records.SlotNames;
    PrepareMenuBackdrop(form);
    return SaveGameFrame;
}

namespace {

void LoadGameFrame(GameContext& form, int32_t dt) {
    auto& records = form.records;
    if (SlideBottomButtons(form, dt)) {
        if (form.menu.PendingAction == MenuAction::Ok) {
            // A slot that cannot be loaded leaves its notice and the player
            // back on this screen, with whatever game was in progress.
            form.SetScreen(LoadGame(form, records.SelectedSlot) ? Screen::Play : Screen::LoadGame);
        } else if (form.menu.PendingAction == MenuAction::Back) {
            form.SetScreen(Screen::MainMenu);
        }
        return;
    }
    if (form.input.LeftButtonDown) {
        for (int i = 1; i <= kSlotCount; ++i)
            if (PointInSlot(form, i)) records.SelectedSlot = i;
        if (PointInRect(form, OkButtonRect) && SelectedName(form) != kEmptySlot) MenuClick(form, MenuAction::Ok);
        if (PointInRect(form, BackButtonRect)) MenuClick(form, MenuAction::Back);
    }
    FallMenuTimers(form, dt);
    EscapeAsBack(form, MenuAction::Back);

    DrawMenuBackdrop(form, dt);
    DrawSmallLogo(form);
    DrawImage(form, "loadgame", 303, 125);
    DrawSlots(form);
    DrawBottomButtons(form);
    DrawPointer(form);
}

void SaveGameFrame(GameContext& form, int32_t dt) {
    auto& records = form.records;
    auto& menu = form.menu;
    // While the notice is up the buttons stay where the press left them.
    if (menu.ClickTimer == 0 || !records.SavedNoticeShown) {
        if (SlideBottomButtons(form, dt)) {
            if (menu.PendingAction == MenuAction::Back && !records.SlotNameBackup.empty())
                SelectedName(form) = records.SlotNameBackup;
            records.EditingSlotName = false;
            if (menu.PendingAction != MenuAction::None) {
                form.SetScreen(Screen::MainMenu);
                return;
            }
        }
    }
    if (form.input.LeftButtonDown && !SaveMade(form)) {
        for (int i = 1; i <= kSlotCount; ++i)
            if (PointInSlot(form, i)) SelectSlotForNaming(form, i);
        if (PointInRect(form, OkButtonRect)) SaveIntoSelectedSlot(form);
        if (PointInRect(form, BackButtonRect)) MenuClick(form, MenuAction::Back);
    }
    FallMenuTimers(form, dt);
    if (SaveMade(form))
        form.input.EscapePressed = false;  // the screen is leaving with the save made
    else
        EscapeAsBack(form, MenuAction::Back);

    DrawMenuBackdrop(form, dt);
    DrawSmallLogo(form);
    DrawImage(form, "savegame", 303, 125);
    std::string& name = SelectedName(form);
    while (!name.empty() && MenuTextWidth(form, name) > kSlotNameMaxWidth) name.pop_back();
    DrawSlots(form);

    if (records.SavedNoticeShown) {
        DrawImage(form, "gamesaved", 264, 300);
        records.SavedNoticeMs += dt;
        if (records.SavedNoticeMs > 1000) {
            MenuClick(form, MenuAction::Ok);
            records.SavedNoticeShown = false;
        }
    }
    if (records.EditingSlotName) {
        records.CaretClock += dt;
        if (static_cast<int64_t>(records.CaretClock) / 400 % 2 == 0)
            DrawImage(form, "caret", MenuTextWidth(form, name) + 146, records.SelectedSlot * 38 + 174);
    }
    DrawBottomButtons(form);
    DrawPointer(form);
}

}  // namespace

FrameDue LoadGameNextDue(const GameContext& form) { return DueAtTheDriftsPaceIf(BottomButtonsAtRest(form)); }

// The "game saved" notice times the screen's leaving: every frame.
FrameDue SaveGameNextDue(const GameContext& form) {
    return DueAtTheDriftsPaceIf(BottomButtonsAtRest(form) && !form.records.SavedNoticeShown);
}

}  // namespace velmar
