/*
 * Reads the EXIF Orientation tag from a JPEG's APP1 block with libexif and rebuilds a picture so
 * that it shows upright. ExifOrientation falls back to 1 on any failure. ApplyOrientation maps
 * each upright pixel back to the stored pixel it shows.
 */
#include "display/Orientation.h"

#include <libexif/exif-data.h>

namespace velmar {

int ExifOrientation(const uint8_t* app1, size_t size) {
    // Blocks shorter than 14 bytes or longer than 0xFFFF bytes are not parsed at all and count as
    // unturned.
    if (app1 == nullptr || size < 14 || size > 0xFFFF) return 1;
    ExifData* exif = exif_data_new();
    if (exif == nullptr) return 1;
    // Read it as it is: no repairs, no maker notes.
    exif_data_unset_option(exif, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_set_option(exif, EXIF_DATA_OPTION_DONT_CHANGE_MAKER_NOTE);
    exif_data_load_data(exif, app1, static_cast<unsigned int>(size));
    int orientation = 1;
    // Only a SHORT entry holding at least two bytes is read, in the byte order the block declares;
    // any value outside 1 to 8 stays 1.
    if (ExifEntry* entry = exif_data_get_entry(exif, EXIF_TAG_ORIENTATION)) {
        if (entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->data != nullptr &&
            entry->size >= 2) {
            const int value = exif_get_short(entry->data, exif_data_get_byte_order(exif));
            if (value >= 1 && value <= 8) orientation = value;
        }
    }
    exif_data_unref(exif);
    return orientation;
}

PictureData ApplyOrientation(PictureData stored, int orientation) {
    // Orientation 1, an unknown value or an empty picture returns the stored picture itself, with
    // nothing copied row by row.
    if (orientation < 2 || orientation > 8 || stored.Empty()) return stored;
    const int W = stored.width, H = stored.height;
    PictureData upright;
    const bool sideways = OrientationTurnsSideways(orientation);
    upright.width = sideways ? H : W;
    upright.height = sideways ? W : H;
    // Turning only moves pixels, so the upright picture has exactly as many as the stored one.
    upright.pixels.resize(stored.pixels.size());
    // For each upright pixel (x, y), the stored pixel it shows.
    for (int y = 0; y < upright.height; ++y) {
        uint32_t* out = upright.pixels.data() + static_cast<size_t>(y) * upright.width;
        for (int x = 0; x < upright.width; ++x) {
            int sx = x, sy = y;
            switch (orientation) {
            case 2:
                sx = W - 1 - x;
                break;  // mirrored
            case 3:
                sx = W - 1 - x;
                sy = H - 1 - y;
                break;  // upside down
            case 4:
                sy = H - 1 - y;
                break;  // mirrored upside down
            case 5:
                // Worked case: stored W=4, H=2 turns into upright 2 wide and 4 high, and upright
                // (1, 3) shows stored (3, 1).
                sx = y;
                sy = x;
                break;  // mirrored across the diagonal
            case 6:
                sx = y;
                // Upright x runs up to H-1 here, so H-1-x stays inside the stored rows. With W=4
                // and H=2, upright (0, 0) shows stored (0, 1), the bottom-left corner.
                sy = H - 1 - x;
                break;  // to be turned right
            case 7:
                sx = W - 1 - y;
                sy = H - 1 - x;
                break;  // mirrored across the other diagonal
            case 8:
                sx = W - 1 - y;
                sy = x;
                break;  // to be turned left
            }
            out[x] = stored.At(sx, sy);
        }
    }
    return upright;
}

}  // namespace velmar
