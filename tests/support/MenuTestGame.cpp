/*
 * Writes the archives and flat-colour JPEG files that menu tests load, and runs a single frame of
 * the form by hand. WriteMenuArchives lists each image name once, WriteJpeg streams straight to a
 * file, and RunFrame passes dt to the shell's frame handler.
 */
#include "support/MenuTestGame.h"

#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace velmar::testing {

void WriteMenuArchives(const std::string& dir) {
    // These are fifteen plain names. The loops below add three looks for each of 14 buttons and
    // two for each of 6 grid sizes, 69 names in all.
    std::vector<std::string> images = {"vodivezaved", "background", "piece01", "piece02", "piece03",
                                       "velmar4000", "velmarmic", "mouse", "credits", "creditsscreen",
                                       "options", "volume", "volumebar", "benable", "benables"};
    for (const char* base : {"bnewgame", "bloadgame", "boptions", "bcredits", "bhighscores", "bgetpuzzles",
                             "bexit", "bsavegame", "bresume", "bback", "bok", "bplay", "bnext", "bprev"}) {
        images.push_back(base);
        images.push_back(std::string(base) + "sel");
        images.push_back(std::string(base) + "jos");
    }
    for (const char* grid : {"b3x3", "b4x4", "b5x5", "b6x6", "b7x7", "b8x8"}) {
        images.push_back(grid);
        images.push_back(std::string(grid) + "sel");
    }
    WriteArchives(dir, images, {"vodivezaved", "click", "click2", "pickup", "drop", "applause01"});
}

void WriteJpeg(const std::string& path, int w, int h, uint32_t rgb) {
    FILE* file = std::fopen(path.c_str(), "wb");
    // If the file cannot be opened, nothing is written and no error is reported.
    if (!file) return;
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // No jpeg_set_quality call follows, so the library's default quality applies.
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(w) * 3);
    for (int x = 0; x < w; ++x) {
        row[static_cast<size_t>(x) * 3] = static_cast<JSAMPLE>(rgb >> 16);
        row[static_cast<size_t>(x) * 3 + 1] = static_cast<JSAMPLE>(rgb >> 8);
        row[static_cast<size_t>(x) * 3 + 2] = static_cast<JSAMPLE>(rgb);
    }
    // Every row is the same colour, so the one row filled above is written for each scanline.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(file);
}

void RunFrame(TMainForm& form, int32_t dt) { form.shell.FrameHandler(form, dt); }

}  // namespace velmar::testing
