#include "menus/PictureOffer.h"

#include <algorithm>

#include "core/FileUtil.h"
#include "core/Screen.h"
#include "menus/MenuScreens.h"
#include "menus/PictureFiles.h"
#include "menus/PictureScan.h"
#include "ui/Audio.h"
#include "ui/GameContext.h"
#include "ui/Notice.h"

namespace velmar {

namespace {

std::string FileNameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The picture as the game keeps it: a copy in the player's pictures, or the
// file itself when no copy can be made.
std::string Adopt(GameContext& form, const std::string& path) {
    if (!form.shell.KeepsFiles) return path;
    try {
        return CopyIntoPictures(path, form.shell.Paths.images);
    } catch (const InOutError&) {
        ShowNotice(form, "Cannot copy " + ShortFileName(path) + " into your pictures");
        return path;
    }
}

bool MenuScreenShown(const GameContext& form) {
    switch (form.shell.CurrentScreen) {
    case Screen::MainMenu:
    case Screen::NewGame:
    case Screen::LoadGame:
    case Screen::Options:
    case Screen::Credits:
    case Screen::HighScores:
        return true;
    default:
        // Play, the intro and exit, and the screens where a name is typed.
        return false;
    }
}

void ShowChosenPicture(GameContext& form) {
    if (form.shell.CurrentScreen != Screen::NewGame) form.SetScreen(Screen::NewGame);
    ScanPictures(form, form.menu.CurrentPage);
}

}  // namespace

bool ChoosePicture(GameContext& form, const std::string& path) {
    auto& menu = form.menu;
    if (!menu.PageLoaded[0]) ScanPictures(form, 0);
    auto& list = menu.PictureList;
    auto found = std::find(list.begin(), list.end(), path);
    if (found == list.end()) {
        if (list.size() >= MaxPictures) return false;
        const std::string name = FileNameOf(path);
        found = std::upper_bound(list.begin(), list.end(), name,
                                 [](const std::string& n, const std::string& entry) { return n < FileNameOf(entry); });
        const size_t at = static_cast<size_t>(found - list.begin());
        found = list.insert(found, path);
        menu.Thumbnails.insert(menu.Thumbnails.begin() + static_cast<std::ptrdiff_t>(at), -1);
        const int32_t count = static_cast<int32_t>(list.size());
        menu.PageCount = count / PicturesPerPage + (count % PicturesPerPage > 0 ? 1 : 0);
        // Pages from the new picture's on show other pictures now; their
        // thumbnails already made are kept and only the new one is made.
        menu.PageLoaded.resize(static_cast<size_t>(menu.PageCount) + 1, false);
        for (size_t page = at / PicturesPerPage + 1; page < menu.PageLoaded.size(); ++page)
            menu.PageLoaded[page] = false;
    }
    const auto index = found - list.begin();
    menu.PictureIndex = static_cast<int16_t>(index);
    menu.CurrentPage = static_cast<int32_t>(index / PicturesPerPage) + 1;
    return true;
}

void OpenStartPictures(GameContext& form, const std::vector<std::string>& pictures) {
    if (pictures.empty()) return;
    std::vector<std::string> kept;
    for (const std::string& picture : pictures) kept.push_back(Adopt(form, picture));
    // Every picture given is offered; the first is chosen last.
    bool offered = true;
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) offered = ChoosePicture(form, *it) && offered;
    if (!offered) ShowNotice(form, "Too many pictures to offer another");
    PlayTrack(form, 1);
    ShowChosenPicture(form);
}

void OpenDroppedFile(GameContext& form, const std::string& path) {
    if (!MenuScreenShown(form)) {
        ShowNotice(form, "Pictures can be dropped on the menus");
        return;
    }
    const std::string problem = PictureFileProblem(path);
    if (!problem.empty()) {
        ShowNotice(form, problem);
        return;
    }
    if (!ChoosePicture(form, Adopt(form, path))) {
        ShowNotice(form, "Too many pictures to offer another");
        return;
    }
    ShowChosenPicture(form);
}

void OpenHandedPictures(GameContext& form, std::vector<std::string>& waiting, std::vector<std::string> arrived) {
    if (!arrived.empty() && !MenuScreenShown(form))
        ShowNotice(form, arrived.size() == 1 ? "A picture was given: it opens on the menus"
                                             : "Pictures were given: they open on the menus");
    waiting.insert(waiting.end(), arrived.begin(), arrived.end());
    if (waiting.empty() || !MenuScreenShown(form)) return;
    const std::vector<std::string> opening = std::move(waiting);
    waiting.clear();
    // The first given is chosen last.
    for (auto it = opening.rbegin(); it != opening.rend(); ++it) OpenDroppedFile(form, *it);
}

}  // namespace velmar
