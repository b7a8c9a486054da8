#include "support/PlayGame.h"

#include <cstdio>
#include <jpeglib.h>

#include "app/ScreenIds.h"
#include "display/ComponentStream.h"
#include "display/Sprite.h"
#include "play/PlaySprites.h"

namespace velmar::testing {

std::vector<uint8_t> MakeTestJpeg(int width, int height) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < width; ++x) {
            row[static_cast<size_t>(x) * 3] = static_cast<uint8_t>(40 + (x * 180) / width);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(40 + (y * 180) / height);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>(90 + ((x + y) % 64));
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    free(buffer);
    return bytes;
}

void WriteTestJpeg(const std::string& path, int width, int height) {
    WriteWholeFile(path, MakeTestJpeg(width, height));
}

std::vector<std::string> PlayImageNames() {
    return {
        "vodivezaved", "t1", "t2", "t3", "t4", "mousep", "toolbar", "thint", "thintsel", "thintjos", "tmouse",
        "tmousesel", "tmousejos", "trotateleft", "trotateleftsel", "trotateleftjos", "trotateright",
        "trotaterightsel", "trotaterightjos", "timage", "timagesel", "timagejos", "tmenu", "tmenusel", "tmenujos",
        "ttime", "ttimec", "welldone", "pause", "finished01", "mouse", "mousehint", "mouseleft", "mouseright"};
}

std::vector<std::string> PlaySoundNames() {
    return {"vodivezaved", "pickup", "drop", "click", "click2", "applause01"};
}

PlayGame::PlayGame(const PlayGameOptions& options) {
    WriteArchives(dir.Str(), PlayImageNames(), PlaySoundNames(), 16, 16);
    picturePath = dir.Str() + "picture.jpg";
    WriteTestJpeg(picturePath, options.pictureWidth, options.pictureHeight);
    game = std::make_unique<TestGame>(dir.Str(), options.seed);
    TMainForm& form = Form();
    form.settings.GridSizeCode = static_cast<uint8_t>(options.gridSizeCode);
    form.settings.RotatePieces = options.rotatePieces;
    form.menu.PictureList = {picturePath};
    form.menu.PictureIndex = 0;
    form.SetScreen(ScreenPlay);
}

std::vector<TPieceP*> PlayGame::Pieces() {
    std::vector<TPieceP*> out;
    TSpriteEngine& engine = Form().DXSpriteEngine->Engine();
    for (int i = 0; i < engine.ChildCount(); ++i)
        if (auto* p = dynamic_cast<TPieceP*>(engine.Child(i))) out.push_back(p);
    return out;
}

TPieceP* PlayGame::PieceAt(int row, int column) {
    for (TPieceP* p : Pieces())
        if (p->Row == row && p->Column == column) return p;
    return nullptr;
}

}  // namespace velmar::testing
