/*
 * Lists the images the menu screens need and writes them into archives with six sounds. It also
 * writes flat-colour JPEG files through the shared encoder and runs one frame of the current
 * screen through the form.
 */
#include "support/MenuTestGame.h"

#include <cstdio>
#include <vector>

#include "support/JpegWriter.h"

namespace velmar::testing {

std::vector<std::string> MenuImageNames() {
    // These are twenty-four plain names. The loops add plain, sel and jos looks for 14 buttons and
    // plain and sel for 6 grid sizes, 78 names in all.
    std::vector<std::string> images = {"vodivezaved", "background", "piece01",    "piece02",       "piece03",
                                       "velmar4000",  "velmarmic",  "mouse",      "credits",       "creditsscreen",
                                       "options",     "volume",     "volumebar",  "benable",       "benables",
                                       "loadgame",    "savegame",   "gamesaved",  "caret",         "loc",
                                       "sageata01",   "sageata02",  "highscores", "bestscoretabel"};
    for (const char* base : {"bnewgame", "bloadgame", "boptions", "bcredits", "bhighscores", "bgetpuzzles", "bexit",
                             "bsavegame", "bresume", "bback", "bok", "bplay", "bnext", "bprev"}) {
        images.push_back(base);
        images.push_back(std::string(base) + "sel");
        images.push_back(std::string(base) + "jos");
    }
    for (const char* grid : {"b3x3", "b4x4", "b5x5", "b6x6", "b7x7", "b8x8"}) {
        images.push_back(grid);
        images.push_back(std::string(grid) + "sel");
    }
    return images;
}

void WriteMenuArchives(const std::string& dir) {
    WriteArchives(dir, MenuImageNames(), {"vodivezaved", "click", "click2", "pickup", "drop", "applause01"});
}

void WriteJpeg(const std::string& path, int w, int h, uint32_t rgb) {
    PictureData picture;
    picture.width = w;
    picture.height = h;
    // Masking drops the top byte, so every pixel is 0x00RRGGBB as EncodeJpeg expects.
    picture.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), rgb & 0xFFFFFF);
    const std::vector<uint8_t> bytes = EncodeJpeg(picture, 75);
    FILE* file = std::fopen(path.c_str(), "wb");
    // Encoding happens before the open, so if the open fails the bytes are discarded and no file
    // is made.
    if (!file) return;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

void RunFrame(TMainForm& form, int32_t dt) { form.ScreenFrame(dt); }

}  // namespace velmar::testing
