/*
 * Lists the pictures of all picture folders in one list sorted by file name and capped at
 * MaxPictures, and makes the menu's thumbnails a page at a time. menu.Thumbnails runs parallel to
 * menu.PictureList, holding an image item index, -1 for none yet, or ThumbnailPending for one
 * queued to the background PictureWorker. ScanPictures lists once, releases pages far from the
 * shown one, builds small pictures at once across threads and queues large ones; CollectThumbnails
 * later files the finished ones by path. PlacePicture and ChooseGamePicture add a picture while
 * keeping both lists aligned.
 */
#include "records/PictureScan.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "core/PuzzleState.h"
#include "display/ComponentStream.h"
#include "display/ImageList.h"
#include "display/PictureFormats.h"
#include "display/PictureLoader.h"
#include "records/ThumbnailCache.h"
#include "ui/GameContext.h"

namespace velmar {

namespace {

Bitmap MakePlaceholderThumbnail();

constexpr uint32_t kFrameRgb = 0xFFC791;  // RGB (255, 199, 145)

// Outlines the picture area one pixel outside it: with W 100 (half 50, left 1) the lines run on
// columns 0 and 101 and rows 0 and H+1, the edges of the 102-wide bitmap.
void DrawFrame(Bitmap& bitmap, int left, int half, int H) {
    bitmap.SetPenColor(kFrameRgb);
    bitmap.MoveTo(left - 1, 0);
    bitmap.LineTo(half + 51, 0);
    bitmap.LineTo(half + 51, H + 1);
    bitmap.LineTo(left - 1, H + 1);
    bitmap.LineTo(left - 1, 0);
}

// Into an item let go by a page far from the one shown when there is one,
// else a new item.
int32_t AddThumbnail(GameContext& form, Bitmap& thumbnail, SharpImagePtr twin = nullptr) {
    auto& images = form.artImages->Items();
    auto& spare = form.menu.SpareThumbnailItems;
    TPictureCollectionItem* reused = nullptr;
    // Spare indices at or beyond the current item count are popped and discarded until one fits.
    while (!spare.empty() && !reused) {
        const int32_t index = spare.back();
        spare.pop_back();
        if (index >= 0 && index < images.Count()) reused = &images.Items(index);
    }
    auto& item = reused ? *reused : images.Add();
    item.SetPicture(thumbnail.TakePicture());
    item.SetTransparent(true);
    // The same colour as the bitmap's background, so everything outside the frame shows through.
    item.SetTransparentColor(RgbToColor(ThumbTransparentRgb));
    // A reused item's twin of the picture it showed before goes with it.
    item.ClearTwins();
    if (twin) item.SetTwin(std::move(twin));
    item.Restore();
    return images.IndexOf(&item);
}

}  // namespace

std::vector<std::string> ListPictures(const std::string& imagesDir) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be read gives an empty list; an error during iteration ends the listing
    // with what was found so far.
    fs::directory_iterator it(imagesDir, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;  // hidden
        if (FormatOfFileName(name) != nullptr) names.push_back(name);
    }
    // Sorted by bytes before the cap, so the first MaxPictures names in that order are kept,
    // capitals before small letters.
    std::sort(names.begin(), names.end());
    if (names.size() > MaxPictures) names.resize(MaxPictures);
    std::string dir = imagesDir;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    for (auto& name : names) name = dir + name;
    return names;
}

std::vector<std::string> ListPictures(const std::vector<std::string>& folders) {
    std::vector<std::string> paths;
    std::vector<std::string> seen;
    for (const std::string& folder : folders) {
        // The same folder named twice (a portable folder's own pictures) is listed once.
        const std::string normal = std::filesystem::path(folder + "/").lexically_normal().string();
        if (std::find(seen.begin(), seen.end(), normal) != seen.end()) continue;
        seen.push_back(normal);
        const std::vector<std::string> found = ListPictures(folder);
        paths.insert(paths.end(), found.begin(), found.end());
    }
    const auto fileName = [](const std::string& path) { return path.substr(path.rfind('/') + 1); };
    // Stable, so a file name present in two folders keeps the folders' order; the cap then applies
    // to the merged list.
    std::stable_sort(paths.begin(), paths.end(),
                     [&](const std::string& a, const std::string& b) { return fileName(a) < fileName(b); });
    if (paths.size() > MaxPictures) paths.resize(MaxPictures);
    return paths;
}

// Fits the picture inside 100 x 80 keeping its shape: 400 x 300 gives 100 x 75; 300 x 400 first
// gives height 133, so becomes 60 x 80. The 64-bit products keep large sizes from overflowing.
ThumbSize ThumbnailSize(int w, int h) {
    if (w <= 0 || h <= 0) return {100, 80};
    ThumbSize size{100, static_cast<int>(100LL * h / w)};
    if (size.H > 80) {
        size.H = 80;
        size.W = static_cast<int>(80LL * w / h);
    }
    return size;
}

Bitmap MakeThumbnail(const PictureData& picture) {
    if (picture.Empty()) return MakePlaceholderThumbnail();
    const ThumbSize size = ThumbnailSize(picture.width, picture.height);
    // Two pixels wider and taller than the thumbnail for the frame, starting filled with the
    // transparent colour.
    Bitmap bitmap(102, size.H + 2, ThumbTransparentRgb);
    // half rounds down, so an odd width loses a column: W 75 gives half 37 and left 14, the
    // picture drawn between x 14 and 88, 74 wide, centred in 102.
    const int half = size.W / 2, left = 51 - half;
    DrawFrame(bitmap, left, half, size.H);
    bitmap.StretchDraw(left, 1, half + 51, size.H + 1, picture);
    return bitmap;
}

namespace {

// The empty 100 x 80 frame of an undecodable picture.
Bitmap MakePlaceholderThumbnail() {
    Bitmap bitmap(102, 82, ThumbTransparentRgb);
    DrawFrame(bitmap, 1, 50, 80);
    return bitmap;
}

}  // namespace

// Builds the thumbnail at scale times its size pixel by pixel: inside the picture area from the
// sharp decode, elsewhere from the 1x thumbnail repeated scale x scale times. Throws
// invalid_argument when scale is outside 2 to MaxRenderScale or the sizes disagree.
SharpImagePtr MakeSharpThumbnail(const PictureData& thumbnail, const PictureData& sharpPicture, int scale) {
    if (scale < 2 || scale > MaxRenderScale) throw std::invalid_argument("thumbnail twin scale");
    const int H = thumbnail.height - 2;
    // half is recovered from the sharp picture: scale 2 and a 148-wide decode give half 37 and
    // left 14, matching MakeThumbnail for W 75. An empty sharp picture gives half 0 and left 51,
    // so no pixel counts as picture.
    const int half = sharpPicture.width / (2 * scale), left = 51 - half;
    if (thumbnail.width != 102 || H < 1 ||
        (!sharpPicture.Empty() && (sharpPicture.width != 2 * half * scale || sharpPicture.height != H * scale)))
        throw std::invalid_argument("thumbnail twin size");
    auto twin = std::make_shared<SharpImage>();
    twin->scale = scale;
    twin->width = thumbnail.width * scale;
    twin->height = thumbnail.height * scale;
    twin->pixels.resize(static_cast<size_t>(twin->width) * twin->height);
    for (int y = 0; y < twin->height; ++y) {
        for (int x = 0; x < twin->width; ++x) {
            const int bx = x / scale, by = y / scale;
            const bool inPicture = !sharpPicture.Empty() && bx >= left && bx < left + 2 * half && by >= 1 && by <= H;
            if (inPicture) {
                // The offset of scale rows skips the one-pixel top frame row at this scale; these
                // pixels are made fully opaque.
                twin->At(x, y) = 0xFF000000u | (sharpPicture.At(x - left * scale, y - scale) & 0xFFFFFF);
            } else {
                const uint32_t rgb = thumbnail.At(bx, by) & 0xFFFFFF;
                // The background colour becomes fully transparent (0); the frame stays opaque.
                twin->At(x, y) = rgb == ThumbTransparentRgb ? 0u : 0xFF000000u | rgb;
            }
        }
    }
    return twin;
}

SharpImagePtr MakeThumbnailTwin(const std::string& path, const PictureData& source, const Bitmap& thumbnail, int scale,
                                MemoryGate* gate) {
    if (scale < 2 || scale > MaxRenderScale) return nullptr;
    try {
        PictureData sharp;
        if (!source.Empty()) {
            const ThumbSize size = ThumbnailSize(source.width, source.height);
            // Width rounded down to even, as MakeThumbnail draws it, then times scale: a 100 x 75
            // thumbnail at scale 2 asks for 200 x 150.
            const PictureSize want{size.W / 2 * 2 * scale, size.H * scale};
            if (want.width < 1 || want.height < 1) return nullptr;
            const PictureFileInfo file = ReadPictureFileHeader(path);
            MemoryGate::Hold hold;
            // The gate takes the decode's estimated memory before the file is read, and the hold
            // lasts until the decode ends.
            if (gate) hold = gate->Take(DecodeAtSizeMemory(file.header, file.fileBytes, want));
            const std::vector<uint8_t> bytes = ReadPictureFile(path);
            sharp = DecodePictureAtSize(bytes.data(), bytes.size(), want);
        }
        return MakeSharpThumbnail(thumbnail.Picture(), sharp, scale);
    } catch (const std::exception&) {
        return nullptr;  // drawn from the 1x thumbnail, scaled up
    }
}

PictureData LoadThumbnailPicture(const std::string& path, const std::string& cacheFolder, MemoryGate* gate) {
    try {
        // The header and the size decide; the photograph is read only when
        // its thumbnail must be made.
        const PictureFileInfo file = ReadPictureFileHeader(path);
        const PictureHeader& header = file.header;
        const PictureSize upright = header.Upright();
        // The picture's upright size fitted to the board; one too small for a grid of 1 returns
        // empty and is shown as an empty frame.
        const PictureSize board = FitWithin(upright, BoardPictureWidth, BoardPictureHeight);
        if (!PictureFitsGrid(board.width, board.height, 1)) return {};  // too small for any puzzle
        // Only pictures whose size changes when fitted to the board, and only with a cache folder,
        // go through the cache; others are decoded each time.
        const bool cached = !(board == upright);
        std::optional<CachedThumbnailKey> key;
        if (cached && !cacheFolder.empty()) key = ThumbnailKeyOf(path);
        if (key) {
            if (auto thumbnail = ReadCachedThumbnail(cacheFolder, *key)) return std::move(*thumbnail);
        }
        MemoryGate::Hold hold;
        if (gate) hold = gate->Take(DecodeMemory(header, file.fileBytes));
        const std::vector<uint8_t> bytes = ReadPictureFile(path);
        PictureData picture =
            DecodeThumbnailSource(bytes.data(), bytes.size(), CachedThumbnailSide, CachedThumbnailSide);
        if (key) WriteCachedThumbnail(cacheFolder, *key, picture);
        return picture;
    } catch (const std::exception&) {
        return {};  // shown as an empty frame; Play tells the player
    }
}

std::vector<std::string> PictureFolders(const GameContext& form) { return form.shell.Paths.pictureFolders; }

std::vector<Bitmap> MakeThumbnails(const std::vector<std::string>& paths, const std::string& cacheFolder, int scale,
                                   std::vector<SharpImagePtr>* twins) {
    // One optional per path; any left empty after the threads finish becomes a placeholder, so the
    // result lines up with paths.
    std::vector<std::optional<Bitmap>> made(paths.size());
    if (twins) twins->assign(paths.size(), nullptr);
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The shared counter hands each index to exactly one thread, so no two threads write the
        // same made or twins entry.
        for (size_t k = next++; k < paths.size(); k = next++) {
            try {
                const PictureData source = LoadThumbnailPicture(paths[k], cacheFolder);
                made[k] = MakeThumbnail(source);
                if (twins && scale > 1) (*twins)[k] = MakeThumbnailTwin(paths[k], source, *made[k], scale);
            } catch (const std::exception&) {
                // Out of memory for one thumbnail: its frame stays empty.
            }
        }
    };
    // hardware_concurrency may report 0, hence at least 1; helpers number one fewer than
    // min(cores, paths) because this thread works too, and none start for one path or none.
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < std::min(cores, paths.size()); ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no more threads: this one does the rest
        }
    }
    work();
    for (auto& helper : helpers) helper.join();
    std::vector<Bitmap> thumbnails;
    thumbnails.reserve(paths.size());
    for (auto& thumbnail : made) thumbnails.push_back(thumbnail ? std::move(*thumbnail) : MakePlaceholderThumbnail());
    return thumbnails;
}

namespace {

// Lets go of the thumbnails of the pages far from `page`: their items are
// kept for the thumbnails made next, their queued photographs dropped.
void ForgetFarPages(GameContext& form, int32_t page) {
    auto& menu = form.menu;
    std::vector<std::string> dropped;
    for (int32_t other = 1; other <= menu.PageCount; ++other) {
        // A page is let go when its distance from page, either way, exceeds ThumbnailPagesKept.
        if (std::abs(other - page) <= ThumbnailPagesKept) continue;
        const size_t first = static_cast<size_t>(other - 1) * PicturesPerPage;
        const size_t end = std::min(first + PicturesPerPage, menu.Thumbnails.size());
        for (size_t k = first; k < end; ++k) {
            int32_t& thumb = menu.Thumbnails[k];
            if (thumb >= 0) menu.SpareThumbnailItems.push_back(thumb);
            if (thumb == ThumbnailPending) dropped.push_back(menu.PictureList[k]);
            // Every entry ends as -1 and the page as not made, so showing it again rebuilds it.
            thumb = -1;
        }
        menu.MarkPage(other, false);
    }
    if (form.thumbnailer && !dropped.empty()) form.thumbnailer->Drop(dropped);
}

}  // namespace

void ScanPictures(GameContext& form, int32_t page) {
    auto& menu = form.menu;
    if (!menu.FolderListed) {
        // A game loaded before the listing left its picture at its saved
        // index; the listing gives it its place among today's pictures.
        std::string chosen;
        // Only an index in range counts; the entry is the path ChooseGamePicture put there.
        if (menu.PictureIndex >= 0 && static_cast<size_t>(menu.PictureIndex) < menu.PictureList.size())
            chosen = menu.PictureList[static_cast<size_t>(menu.PictureIndex)];
        menu.PictureList = ListPictures(form.shell.Paths.pictureFolders);
        const int32_t count = static_cast<int32_t>(menu.PictureList.size());
        // Pages round up: 25 pictures at 12 a page give 2 + 1 = 3 pages.
        menu.PageCount = count / PicturesPerPage + (count % PicturesPerPage > 0 ? 1 : 0);
        menu.PagesMade.assign(static_cast<size_t>(menu.PageCount), false);
        menu.FolderListed = true;
        // The new listing shifts every picture, so all existing items go to the spare list and
        // every entry restarts at -1.
        for (const int32_t thumb : menu.Thumbnails)
            if (thumb >= 0) menu.SpareThumbnailItems.push_back(thumb);
        menu.Thumbnails.assign(menu.PictureList.size(), -1);
        if (!chosen.empty()) {
            // makeRoom is true, so the game's picture gets a place even in a full list, pushing
            // out the last one.
            const int32_t index = PlacePicture(form, chosen, true);
            // GamePictureIndex follows only when the chosen picture is the game's own.
            if (menu.GamePicturePath == chosen) menu.GamePictureIndex = static_cast<int16_t>(index);
            menu.PictureIndex = static_cast<int16_t>(index);
        }
    }
    if (page < 1 || page > menu.PageCount) return;
    const int scale = form.display ? form.display->RenderScale() : 1;
    // Done before the PageMade check, so returning to a page already made still releases the far
    // ones.
    ForgetFarPages(form, page);
    if (menu.PageMade(page)) return;
    const size_t first = static_cast<size_t>(page - 1) * PicturesPerPage;
    const size_t end = std::min(first + PicturesPerPage, menu.PictureList.size());
    // Thumbnails made before a picture was added in front are kept. Small
    // pictures are made now, as they always were; photographs are made away
    // from the frame loop and appear as they are finished.
    std::vector<size_t> missing;
    std::vector<std::string> paths, photographs;
    for (size_t k = first; k < end; ++k) {
        if (menu.Thumbnails[k] >= 0 || menu.Thumbnails[k] == ThumbnailPending) continue;
        // By pixels: a small file may hold a large picture. A file whose
        // header cannot be read gets its empty frame at once.
        uint64_t pixels = 0;
        try {
            // Only PictureUnreadable is caught; any other exception from the header read leaves
            // this call.
            pixels = ReadPictureFileHeader(menu.PictureList[k]).header.Pixels();
        } catch (const PictureUnreadable&) {
            Bitmap placeholder = MakePlaceholderThumbnail();
            menu.Thumbnails[k] = AddThumbnail(form, placeholder, MakeThumbnailTwin("", {}, placeholder, scale));
            continue;
        }
        // Above ThumbnailInBackgroundPixels the picture is marked pending and queued; the page
        // still counts as made below, its frames filling in later.
        if (pixels > ThumbnailInBackgroundPixels) {
            menu.Thumbnails[k] = ThumbnailPending;
            photographs.push_back(menu.PictureList[k]);
            continue;
        }
        missing.push_back(k);
        paths.push_back(menu.PictureList[k]);
    }
    if (!photographs.empty()) {
        if (!form.thumbnailer) {
            // Created once; the cache folder and scale are copied in now, so a later call's scale
            // does not reach it.
            form.thumbnailer =
                std::make_unique<PictureWorker>([folder = form.shell.ThumbnailCacheFolder, scale](
                                                    const std::string& path, MemoryGate& gate) -> MadePicture {
                    try {
                        const PictureData source = LoadThumbnailPicture(path, folder, &gate);
                        Bitmap thumbnail = MakeThumbnail(source);
                        SharpImagePtr twin = MakeThumbnailTwin(path, source, thumbnail, scale, &gate);
                        return {thumbnail.TakePicture(), std::move(twin)};
                    } catch (const std::exception&) {
                        // Out of memory for this one: its frame stays empty.
                        return MakePlaceholderThumbnail().TakePicture();
                    }
                });
        }
        form.thumbnailer->Add(photographs);
    }
    std::vector<SharpImagePtr> twins;
    // Decoded here on all cores, so the calling thread waits for these.
    std::vector<Bitmap> thumbnails = MakeThumbnails(paths, form.shell.ThumbnailCacheFolder, scale, &twins);
    for (size_t i = 0; i < missing.size(); ++i)
        menu.Thumbnails[missing[i]] = AddThumbnail(form, thumbnails[i], twins[i]);
    menu.MarkPage(page, true);
    CollectThumbnails(form);
}

int32_t PlacePicture(GameContext& form, const std::string& path, bool makeRoom) {
    auto& menu = form.menu;
    auto& list = menu.PictureList;
    auto& thumbs = menu.Thumbnails;
    // Keeps Thumbnails as long as PictureList even when the list grew alone, as ChooseGamePicture
    // does before the listing.
    thumbs.resize(list.size(), -1);  // one entry for each picture, always
    auto found = std::find(list.begin(), list.end(), path);
    if (found != list.end()) return static_cast<int32_t>(found - list.begin());
    // In a full list the last picture goes only when makeRoom allows; otherwise -1 is returned and
    // nothing is added.
    if (list.size() >= MaxPictures) {
        if (!makeRoom) return -1;
        list.pop_back();
        thumbs.pop_back();
    }
    const auto fileName = [](const std::string& p) { return p.substr(p.rfind('/') + 1); };
    const std::string name = fileName(path);
    // Binary search by file name, so the list must already be sorted that way; equal names go
    // after, as in ListPictures' stable merge: "b.jpg" among "a.jpg", "c.jpg" goes to index 1.
    found = std::upper_bound(list.begin(), list.end(), name,
                             [&](const std::string& n, const std::string& entry) { return n < fileName(entry); });
    const size_t at = static_cast<size_t>(found - list.begin());
    list.insert(found, path);
    thumbs.insert(thumbs.begin() + static_cast<std::ptrdiff_t>(at), -1);
    const int32_t count = static_cast<int32_t>(list.size());
    menu.PageCount = count / PicturesPerPage + (count % PicturesPerPage > 0 ? 1 : 0);
    // Pages from the new picture's on show other pictures now; their
    // thumbnails already made are kept and only the new one is made.
    menu.PagesMade.resize(static_cast<size_t>(menu.PageCount), false);
    // From the page holding index at onward: at 13 with 12 a page starts at page 2.
    for (auto page = static_cast<int32_t>(at / PicturesPerPage) + 1; page <= menu.PageCount; ++page)
        menu.MarkPage(page, false);
    return static_cast<int32_t>(at);
}

void ChooseGamePicture(GameContext& form, const std::string& path, int16_t savedIndex) {
    auto& menu = form.menu;
    int32_t index = savedIndex;
    if (menu.FolderListed) {
        index = PlacePicture(form, path, true);
    } else {
        // The build reads PictureList[PictureIndex]; nothing listed stands there yet.
        auto& list = menu.PictureList;
        // The list grows with empty paths up to savedIndex; ScanPictures takes the path from there
        // once it lists.
        if (list.size() <= static_cast<size_t>(savedIndex)) list.resize(static_cast<size_t>(savedIndex) + 1);
        list[static_cast<size_t>(savedIndex)] = path;
    }
    menu.PictureIndex = static_cast<int16_t>(index);
    menu.GamePicturePath = path;
    menu.GamePictureIndex = static_cast<int16_t>(index);
}

void ForgetPendingThumbnails(GameContext& form) {
    auto& menu = form.menu;
    std::vector<std::string> dropped;
    // Both bounds are checked, as the two lists can differ in length until PlacePicture aligns
    // them.
    for (size_t k = 0; k < menu.Thumbnails.size() && k < menu.PictureList.size(); ++k) {
        if (menu.Thumbnails[k] != ThumbnailPending) continue;
        menu.Thumbnails[k] = -1;
        dropped.push_back(menu.PictureList[k]);
        // Its page is marked not made, so the next ScanPictures of that page queues the picture
        // again.
        menu.MarkPage(static_cast<int32_t>(k / PicturesPerPage) + 1, false);
    }
    if (form.thumbnailer && !dropped.empty()) form.thumbnailer->Drop(dropped);
}

bool CollectThumbnails(GameContext& form) {
    auto& menu = form.menu;
    if (!form.thumbnailer) return false;
    const int scale = form.display ? form.display->RenderScale() : 1;
    for (auto& [path, made] : form.thumbnailer->TakeFinished()) {
        const bool empty = made.picture.Empty();
        Bitmap thumbnail =
            empty ? MakePlaceholderThumbnail() : Bitmap::FromPicture(std::move(made.picture), UnusedByte::Clear);
        // An empty result is replaced by the placeholder, its twin made here at the current scale.
        SharpImagePtr twin = empty ? MakeThumbnailTwin("", {}, thumbnail, scale) : std::move(made.twin);
        // Found by path: pictures may have been added in front meanwhile.
        // One whose page was let go meanwhile is dropped.
        for (size_t k = 0; k < menu.PictureList.size() && k < menu.Thumbnails.size(); ++k) {
            if (menu.PictureList[k] != path || menu.Thumbnails[k] != ThumbnailPending) continue;
            // Only the first pending entry with that path is filled; with none, the finished
            // thumbnail is thrown away.
            menu.Thumbnails[k] = AddThumbnail(form, thumbnail, twin);
            break;
        }
    }
    return form.thumbnailer->Busy();
}

}  // namespace velmar
