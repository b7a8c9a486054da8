/*
 * Keeps one notice in menu.Notice and draws it centred for NoticeShownMs of frame time, clearing
 * it once the countdown passes zero; a new notice replaces the old.
 */
#include "menus/MenuNotice.h"

#include "app/MainForm.h"
#include "menus/MenuFramework.h"

namespace velmar {

void ShowMenuNotice(TMainForm& form, const std::string& text) {
    form.menu.Notice = text;
    form.menu.NoticeMs = NoticeShownMs;
}

void DrawMenuNotice(TMainForm& form, int32_t dt) {
    auto& menu = form.menu;
    if (menu.NoticeMs <= 0 || menu.Notice.empty()) return;
    const int width = MenuTextWidth(form, menu.Notice, 14);
    DrawMenuText(form, (800 - width) / 2, 185, menu.Notice, 14);
    menu.NoticeMs -= dt;
    if (menu.NoticeMs <= 0) menu.Notice.clear();
}

}  // namespace velmar
