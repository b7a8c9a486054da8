#include "menus/PictureOffer.h"

#include <algorithm>

#include "core/FileUtil.h"
#include "core/Screen.h"
#include "display/PictureLoader.h"
#include "menus/MenuScreens.h"
#include "records/PictureFiles.h"
#include "records/PictureScan.h"
#include "ui/Audio.h"
#include "ui/GameContext.h"
#include "ui/Notice.h"

namespace velmar {

namespace {

std::string FileNameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// True when the file's header and size give a picture the game can use;
// otherwise the player is told, and nothing is copied.
bool UsablePicture(GameContext& form, const std::string& path) {
    try {
        ReadPictureFileHeader(path);
        return true;
    } catch (const PictureUnreadable&) {
        ShowNotice(form, "This picture cannot be opened: " + ShortFileName(path));
        return false;
    }
}

// The picture is offered from where it is at once; its copy into the
// player's pictures is made away from the frame loop and takes its place
// in the list when it is done (CollectPictureCopies).
void StartCopy(GameContext& form, const std::string& path) {
    if (!form.shell.KeepsFiles) return;
    if (!form.pictureCopier)
        form.pictureCopier = std::make_unique<CopyWorker>(
            [folder = form.shell.Paths.images](const std::string& source) { return CopyIntoPictures(source, folder); });
    form.pictureCopier->Add(path);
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
    if (!menu.FolderListed) ScanPictures(form, 0);
    const int32_t index = PlacePicture(form, path, false);
    if (index < 0) return false;
    menu.PictureIndex = static_cast<int16_t>(index);
    menu.CurrentPage = static_cast<int32_t>(index / PicturesPerPage) + 1;
    return true;
}

void OpenStartPictures(GameContext& form, const std::vector<std::string>& pictures) {
    if (pictures.empty()) return;
    std::vector<std::string> kept;
    for (const std::string& picture : pictures) {
        if (!UsablePicture(form, picture)) continue;
        kept.push_back(picture);
        StartCopy(form, picture);
    }
    if (kept.empty()) {
        // Nothing to offer: the menu, with the notice.
        PlayTrack(form, 1);
        form.SetScreen(Screen::MainMenu);
        return;
    }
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
    if (!UsablePicture(form, path)) return;
    if (!ChoosePicture(form, path)) {
        ShowNotice(form, "Too many pictures to offer another");
        return;
    }
    StartCopy(form, path);
    ShowChosenPicture(form);
}

bool CollectPictureCopies(GameContext& form) {
    if (!form.pictureCopier) return false;
    auto& list = form.menu.PictureList;
    for (const auto& [source, copy] : form.pictureCopier->TakeFinished()) {
        if (copy.empty()) {
            ShowNotice(form, "Cannot copy " + ShortFileName(source) + " into your pictures");
            continue;
        }
        // The copy keeps the file's name (unless another picture had it):
        // it takes the file's place, thumbnail and choice included. One
        // renamed is offered from where it is until the folder is listed
        // again.
        if (FileNameOf(copy) != FileNameOf(source)) continue;
        auto& menu = form.menu;
        bool remake = false;
        for (size_t k = 0; k < list.size(); ++k) {
            if (list[k] != source) continue;
            list[k] = copy;
            // A thumbnail still being made is made for the file's old path,
            // which the list no longer names: it is asked for again under
            // the copy's, or its cell would stay empty.
            if (k < menu.Thumbnails.size() && menu.Thumbnails[k] == ThumbnailPending) {
                menu.Thumbnails[k] = -1;
                menu.MarkPage(static_cast<int32_t>(k / PicturesPerPage) + 1, false);
                remake = true;
            }
        }
        if (remake) {
            if (form.thumbnailer) form.thumbnailer->Drop({source});
            if (form.shell.CurrentScreen == Screen::NewGame) ScanPictures(form, menu.CurrentPage);
        }
        if (form.menu.CheckedPicturePath == source) form.menu.CheckedPicturePath = copy;
        // A game already built from the dropped file is saved naming the
        // copy, which stays when the original is moved or deleted.
        if (form.menu.GamePicturePath == source) form.menu.GamePicturePath = copy;
    }
    return form.pictureCopier->Busy();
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
