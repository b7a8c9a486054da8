// The window's input handlers: they record what the next frame reads, and a
// few act at once (play-screen clicks, names being typed, F1 and F2). Only
// TMainForm::DispatchEvent calls them.
#include "app/MainForm.h"
#include "app/ShellScreens.h"
#include "menus/PictureOffer.h"
#include "play/PlayInput.h"
#include "play/PlayScreen.h"
#include "records/SavedGames.h"
#include "ui/Audio.h"
#include "ui/Notice.h"

namespace velmar {

namespace {

constexpr size_t kMaxNameLength = 255;

// Backspace removes, Enter ends the edit, Escape adds nothing; any other
// character is appended and the name stays a short string.
void EditName(std::string& name, unsigned char c, bool& editing) {
    switch (c) {
    case 8:
        if (!name.empty()) name.pop_back();
        break;
    case 13:
        editing = false;
        break;
    case 27:
        break;
    default:
        name.push_back(static_cast<char>(c));
        if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);
        break;
    }
}

void DXDrawMouseMove(TMainForm& form, int x, int y) {
    form.input.MouseX = x;
    form.input.MouseY = y;
    // Moving over the preview button leaves the board's pointer where it was.
    const ToolbarButton& preview = ToolbarButtonOf(MenuAction::Preview);
    if (form.play.GameInProgress && (x <= preview.left || y <= preview.top || x >= preview.left + preview.width))
        PlayPointerMoved(form);
    if (form.input.PressPickedUp) PlayPointerDragged(form);
}

void DXDrawMouseDown(TMainForm& form, MouseButton button) {
    switch (button) {
    case MouseButton::Left:
        form.input.LeftButtonDown = true;
        if (form.play.PlayVisited && !form.play.PuzzleComplete) PlayLeftClick(form);
        break;
    case MouseButton::Right:
        if (form.input.CurrentTool != Tool::PickUp) form.input.CurrentTool = Tool::PickUp;
        break;
    case MouseButton::Middle:
        break;
    }
}

void dxdrawMouseUp(TMainForm& form, MouseButton button) {
    form.input.LeftButtonDown = false;
    if (button == MouseButton::Left && form.input.PressPickedUp) PlayLeftRelease(form);
}

bool KeyCodeKept(int key) { return key > 0 && key < KeyCodeCount; }

// Characters of keys pressed before the name entry opened, or of a key held
// since then (its repeats), belong to what came before: the finish's tool
// keys and P are not the player's name.
bool TypedIntoName(const InputState& input, uint32_t typedAtMs) {
    if (static_cast<int32_t>(typedAtMs - input.NameOpenedAtMs) < 0) return false;
    return input.KeysDownBeforeName.none();
}

void FormKeyDown(TMainForm& form, int key, ShiftState shift) {
    if (KeyCodeKept(key)) form.input.KeysDown.set(static_cast<size_t>(key));
    if (shift.shift) {
        form.input.ModifierTool = true;
        form.input.CurrentTool = Tool::TurnLeft;
    }
    if (shift.ctrl) {
        form.input.ModifierTool = true;
        form.input.CurrentTool = Tool::TurnRight;
    }
    // Tab while a slot name is typed does nothing: the slot stays selected.
    if (form.records.EditingSlotName && key == vk::Up) form.records.EditingSlotName = false;
    if (key == vk::Escape) form.input.EscapePressed = true;
    // F1 works on every screen, also while a slot name is typed: the player
    // is told whenever it writes the slot, and F2 whenever it loads it.
    if (key == vk::F1 && SaveGame(form, 1)) ShowNotice(form, "Game saved in slot 1");
    if (key == vk::F2 && LoadGame(form, 1)) ShowNotice(form, "Game loaded from slot 1");
}

void dxdrawKeyDown(TMainForm& form, int key) {
    if (form.records.EditingSlotName && key == vk::Up) form.records.EditingSlotName = false;
}

void FormKeyPress(TMainForm& form, unsigned char c, uint32_t typedAtMs) {
    auto& records = form.records;
    if (records.EditingSlotName) {
        if (records.SelectedSlot >= 1 && records.SelectedSlot <= 8)
            EditName(records.SlotNames[records.SelectedSlot], c, records.EditingSlotName);
    } else if (records.EnteringName) {
        if (records.NewEntryRank >= 1 && records.NewEntryRank <= 10 && TypedIntoName(form.input, typedAtMs))
            EditName(records.HighScores[records.NewEntryRank].PlayerName, c, records.EnteringName);
    } else {
        switch (c) {
        case 'a':
        case 'A':
            form.input.CurrentTool = Tool::Hint;
            break;
        case 'p':
        case 'P':
            form.input.FinishPaused = !form.input.FinishPaused;
            break;
        case 'z':
        case 'Z':
            form.input.CurrentTool = Tool::PickUp;
            break;
        default:
            break;
        }
    }
    form.input.KeyTyped = true;
}

void FormKeyUp(TMainForm& form, int key, ShiftState shift) {
    if (KeyCodeKept(key)) {
        form.input.KeysDown.reset(static_cast<size_t>(key));
        form.input.KeysDownBeforeName.reset(static_cast<size_t>(key));
    }
    if (!shift.shift && !shift.ctrl && form.input.ModifierTool) {
        form.input.CurrentTool = Tool::PickUp;
        form.input.ModifierTool = false;
    }
}

}  // namespace

void TMainForm::DispatchEvent(const PlatformEvent& event) {
    using Type = PlatformEvent::Type;
    switch (event.type) {
    case Type::MouseMove:
        DXDrawMouseMove(*this, event.x, event.y);
        break;
    case Type::MouseDown:
        DXDrawMouseDown(*this, event.button);
        break;
    case Type::MouseUp:
        dxdrawMouseUp(*this, event.button);
        break;
    case Type::KeyDown:
        FormKeyDown(*this, event.key, event.shift);
        dxdrawKeyDown(*this, event.key);
        break;
    case Type::KeyUp:
        FormKeyUp(*this, event.key, event.shift);
        break;
    case Type::KeyPress:
        FormKeyPress(*this, event.ch, event.time);
        break;
    case Type::Activate:
        frameTimer.AppActivate();
        break;
    case Type::Deactivate:
        frameTimer.AppDeactivate();
        break;
    case Type::Quit:
        // Closing the window leaves the same orderly way as the exit screen,
        // so the configuration is saved.
        LeaveGame(*this);
        break;
    case Type::MusicNotify:
        MusicNotified(*this);
        break;
    case Type::DropFile:
        OpenDroppedFile(*this, event.path);
        break;
    }
}

}  // namespace velmar
