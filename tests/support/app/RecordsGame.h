// A started game in a temporary folder with every image the play, save,
// load and score screens draw, a small picture in Images and a fresh
// configuration file.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/Screen.h"
#include "display/Sprite.h"
#include "platform/Platform.h"
#include "play/PlaySprites.h"
#include "support/TestGame.h"

namespace velmar::testing {

inline std::vector<std::string> RecordsImageNames() {
    std::vector<std::string> names = {
        "vodivezaved", "background", "piece01",    "piece02",   "piece03",    "mouse",      "mousep",
        "mousehint",   "mouseleft",  "mouseright", "velmarmic", "velmar4000", "loc",        "sageata01",
        "sageata02",   "loadgame",   "savegame",   "gamesaved", "caret",      "highscores", "bestscoretabel",
        "toolbar",     "ttime",      "ttimec",     "pause",     "welldone",   "finished01", "t1",
        "t2",          "t3",         "t4"};
    for (const char* base :
         {"bok", "bback", "bnewgame", "bresume", "bloadgame", "bsavegame", "boptions", "bhighscores", "bcredits",
          "bexit", "bgetpuzzles", "thint", "tmouse", "trotateleft", "trotateright", "timage", "tmenu"})
        for (const char* look : {"", "sel", "jos"}) names.push_back(std::string(base) + look);
    return names;
}

// The configuration file as first installed: every slot empty, no scores.
inline void WriteFreshConfig(const std::string& dir) {
    std::string bytes = "VLMR";
    bytes += std::string("\x00\x01", 2);
    bytes += std::string("\x00\x01\x00\x80\x00\x80", 6);
    for (int i = 0; i < 8; ++i) bytes += std::string("\x0A") + "Empty Slot";
    for (int i = 0; i < 10; ++i) bytes += std::string(2 + 1 + 4 + 2, '\0');
    std::ofstream(dir + "velmar.cfg", std::ios::binary) << bytes;
}

inline void PrepareRecordsFolder(const std::string& dir) {
    WriteArchives(dir, RecordsImageNames(), {"vodivezaved"});
    WriteFreshConfig(dir);
    std::filesystem::create_directories(dir + "Images");
    std::filesystem::copy_file(std::string(VELMAR_TEST_DATA_DIR) + "/records/picture.jpg", dir + "Images/pic.jpg",
                               std::filesystem::copy_options::overwrite_existing);
}

// A game past its start, quiet, with every slot empty and pic.jpg chosen.
struct RecordsGame : TestGame {
    explicit RecordsGame(const std::string& dir, uint32_t seed = 1234) : TestGame(dir, seed) {
        TMainForm& f = *form;
        f.settings.SoundsOn = false;
        f.settings.MusicOn = false;
        for (int i = 1; i <= 8; ++i) f.records.SlotNames[static_cast<size_t>(i)] = "Empty Slot";
        f.menu.PictureList = {dir + "Images/pic.jpg"};
        f.menu.PictureIndex = 0;
    }
    // Builds a fresh puzzle and shows the play screen.
    void StartPuzzle(int gridSizeCode = 1, bool rotate = true) {
        form->settings.GridSizeCode = static_cast<uint8_t>(gridSizeCode);
        form->settings.RotatePieces = rotate;
        form->SetScreen(Screen::Play);
    }
    std::vector<PieceSprite*> Pieces() {
        std::vector<PieceSprite*> out;
        TSpriteEngine& engine = form->playEngine->Engine();
        for (int i = 0; i < engine.ChildCount(); ++i)
            if (auto* p = dynamic_cast<PieceSprite*>(engine.Child(i))) out.push_back(p);
        return out;
    }
    void Key(int key) {
        PlatformEvent e;
        e.type = PlatformEvent::Type::KeyDown;
        e.key = key;
        platform.Push(e);
        e.type = PlatformEvent::Type::KeyUp;
        platform.Push(e);
    }
    void Type(const std::string& text) {
        for (unsigned char c : text) {
            PlatformEvent e;
            e.type = PlatformEvent::Type::KeyPress;
            e.ch = c;
            platform.Push(e);
        }
    }
    // Presses and releases the left button at (x, y), one frame held.
    void Click(int x, int y) {
        PlatformEvent e;
        e.type = PlatformEvent::Type::MouseMove;
        e.x = x;
        e.y = y;
        platform.Push(e);
        e.type = PlatformEvent::Type::MouseDown;
        platform.Push(e);
        Frame(16);
        e.type = PlatformEvent::Type::MouseUp;
        platform.Push(e);
        Frame(16);
    }
};

// Every file of a folder, by name, with its bytes.
inline std::map<std::string, std::string> FolderContents(const std::string& dir) {
    std::map<std::string, std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            out[entry.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    return out;
}

}  // namespace velmar::testing
