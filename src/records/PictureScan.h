// The pictures of the Images folder and their thumbnails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/MemoryGate.h"
#include "core/Picture.h"
#include "display/SharpImage.h"
#include "puzzle/Bitmap.h"

namespace velmar {

class GameContext;

constexpr int PicturesPerPage = 15;
constexpr int32_t ThumbnailPending = -2;
// Pictures of more pixels than this (photographs, not the game's own
// pictures), by their headers, have their thumbnails made away from the
// frame loop, whatever their files' sizes.
constexpr uint64_t ThumbnailInBackgroundPixels = 1 << 20;
// The thumbnails kept: those of the pages this close to the one shown. The
// others are let go as the player pages on, and made again when needed.
constexpr int32_t ThumbnailPagesKept = 1;
// PictureIndex is a 16-bit value: a folder with more files shows the first ones.
constexpr size_t MaxPictures = 32767;

// The folders the new-game screen offers pictures from.
std::vector<std::string> PictureFolders(const GameContext& form);

// Full paths of the folder's ordinary, visible files whose names end in a
// picture format's ending (".jpg", ".jpeg", ".png", any case), sorted by
// file name, at most MaxPictures.
// A missing folder gives an empty list.
std::vector<std::string> ListPictures(const std::string& imagesDir);
// The pictures of several folders together, sorted by file name (a name
// found in two folders comes in folder order), at most MaxPictures.
std::vector<std::string> ListPictures(const std::vector<std::string>& folders);

// W x H of a w x h picture fitted into 100 x 80 with its proportions.
struct ThumbSize {
    int W, H;
};
ThumbSize ThumbnailSize(int w, int h);

// Cyan (transparent) bitmap 102 x H + 2 with the picture stretched into a
// frame, centred; an undecodable picture gets the empty 100 x 80 frame.
constexpr uint32_t ThumbTransparentRgb = 0x00FFFF;  // RGB (0, 255, 255)
Bitmap MakeThumbnail(const PictureData& picture);

// The picture a thumbnail is drawn from: one that fits the board decoded at
// a quarter of its size; a larger one fitted into 128 x 128, taken from the
// shared thumbnail cache in cacheFolder when it is there and fresh (found
// from the header and the file's modification time, without reading the
// photograph), and stored there when not (an empty cacheFolder keeps no
// cache). The decode takes its memory from the gate, when given, first. An
// empty picture when it cannot be used or is too small for any puzzle.
PictureData LoadThumbnailPicture(const std::string& path, const std::string& cacheFolder, MemoryGate* gate = nullptr);

// The thumbnails of the pictures, element k showing paths[k], made on as
// many threads as the machine has cores: the same thumbnails in the same
// order however many there are.
// At a scale above 1 `twins`, when given, gets the twin of each (null where
// none could be made; see MakeThumbnailTwin).
std::vector<Bitmap> MakeThumbnails(const std::vector<std::string>& paths, const std::string& cacheFolder, int scale = 1,
                                   std::vector<SharpImagePtr>* twins = nullptr);

// The sharp look's twin at `scale` of `thumbnail` (as MakeThumbnail made
// it): its frame and see-through border as they are, each pixel a scale x
// scale block, and in the picture's place `sharpPicture`, the picture drawn
// at scale times the size it has there (empty for the empty frame).
// std::invalid_argument when the sizes do not agree or the scale is outside
// 2..MaxRenderScale.
SharpImagePtr MakeSharpThumbnail(const PictureData& thumbnail, const PictureData& sharpPicture, int scale);

// The twin at `scale` of the thumbnail of `path` made from `source` (the
// picture LoadThumbnailPicture gave): the photograph decoded afresh at
// scale times the thumbnail's size, never the small cached copy, its
// memory taken from the gate when given. Null when it cannot be made.
SharpImagePtr MakeThumbnailTwin(const std::string& path, const PictureData& source, const Bitmap& thumbnail, int scale,
                                MemoryGate* gate = nullptr);

// The picture's place in the listed pictures: found by its path, or put in
// its file-name place, the thumbnail table and the pages moving with it. A
// full list gives -1, or with makeRoom loses its last picture to it.
int32_t PlacePicture(GameContext& form, const std::string& path, bool makeRoom);

// A loaded or resumed game's picture becomes the chosen one, and the game's
// own. In a folder already listed it takes its place there (never another
// picture's); before the listing it stands at the saved index, and the
// listing finds it its place.
void ChooseGamePicture(GameContext& form, const std::string& path, int16_t savedIndex);
// Lists the picture folders (once) and makes the thumbnails of one page.
void ScanPictures(GameContext& form, int32_t page);
// Drops the photographs' thumbnails still waiting to be made (the player
// leaves for a puzzle): their pages make them again when shown.
void ForgetPendingThumbnails(GameContext& form);

// Puts the thumbnails finished away from the frame loop into the image list
// (called every frame of the new-game screen). True while some are still
// being made.
bool CollectThumbnails(GameContext& form);

}  // namespace velmar
