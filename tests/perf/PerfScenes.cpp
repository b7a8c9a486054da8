/*
 * Builds the scenes the figures run on: photograph-like JPEGs made in memory, game folders that
 * copy the built archives and fonts beside those pictures, and games driven one frame at a time on
 * the headless platform. A scene is set up in order: a GameFolder, a RunningGame on its path, then
 * StartPuzzle or OpenNewGameScreen, and for play scenes a CarriedGroup. Wobble queues a pointer
 * move that the next Frame consumes. FrameBytes and PeakResidentKb then read the cost of what was
 * set up.
 */
#include "perf/PerfScenes.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <sys/resource.h>

#include "core/Screen.h"
#include "display/ComponentStream.h"
#include "display/DXDraw.h"
#include "display/Sprite.h"
#include "play/PlaySprites.h"
#include "support/JpegWriter.h"

namespace velmar::perf {

namespace {

// xorshift32: cheap, and noisy enough that no two neighbouring pixels agree.
uint32_t NextNoise(uint32_t& s) {
    // The state is updated in place, so successive calls continue one sequence and the same seed
    // always repeats the same picture.
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// Clamps to a byte, for example -5 gives 0, 300 gives 255 and 128 stays 128.
uint8_t Clamp8(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

std::vector<uint8_t> MakePhotoJpeg(int width, int height, uint32_t seed, bool progressive) {
    PictureData picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    // The noise state depends only on the seed, so each picture differs from the others but is the
    // same on every run.
    uint32_t noise = seed * 2654435761u + 1;
    // The phase lies in 0..96 and shifts the diagonal waves from one seed to the next.
    const int phase = static_cast<int>(seed % 97);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t n = NextNoise(noise);
            // The wave lies in -60..59 and repeats every 120 steps of 3x + 2y; at x = y = 0 with
            // phase 0 it is -60.
            const int wave = ((x * 3 + y * 2 + phase) % 120) - 60;
            // Red rises from 30 at the left edge toward 220 at the right, plus half the wave and
            // noise in -32..31; at x = width / 2 the gradient part is 125.
            const int r = 30 + x * 190 / width + wave / 2 + static_cast<int>(n & 63) - 32;
            const int g = 20 + y * 200 / height - wave / 3 + static_cast<int>((n >> 8) & 63) - 32;
            // The low seven bits of x ^ y give blue a fine checkered pattern on top of its noise.
            const int b = 60 + ((x ^ y) & 127) + static_cast<int>((n >> 16) & 63) - 32;
            // The pixel is packed as 0x00RRGGBB.
            picture.At(x, y) =
                static_cast<uint32_t>(Clamp8(r)) << 16 | static_cast<uint32_t>(Clamp8(g)) << 8 | Clamp8(b);
        }
    }
    // Quality is fixed at 90; only the progressive flag comes from the caller.
    return testing::EncodeJpeg(picture, 90, progressive);
}

GameFolder::GameFolder(int pictureWidth, int pictureHeight, int count) {
    namespace fs = std::filesystem;
    const fs::path game(VELMAR_GAME_DIR);
    // Both archives must exist; a missing one throws before any picture is written.
    for (const char* name : {"velmar.dxg", "sounds.dxg"}) {
        if (!fs::exists(game / name))
            throw std::runtime_error(std::string("The built game folder has no ") + name + "; build the game first");
        // copy_file with default options fails if the target already exists, so the folder must
        // start empty.
        fs::copy_file(game / name, dir.Path() / name);
    }
    fs::copy(game / "fonts", dir.Path() / "fonts", fs::copy_options::recursive);
    fs::create_directories(dir.Path() / "Images");
    for (int i = 0; i < count; ++i) {
        char name[32];
        // Names are 1-based and two digits wide, "Photo 01.jpg" to "Photo 15.jpg" for fifteen
        // pictures, so they sort in order.
        std::snprintf(name, sizeof name, "Photo %02d.jpg", i + 1);
        const std::string path = (dir.Path() / "Images" / name).string();
        WriteWholeFile(path, MakePhotoJpeg(pictureWidth, pictureHeight, static_cast<uint32_t>(i + 1)));
        pictures.push_back(path);
    }
}

// The folder is joined to "fonts" by plain concatenation, so dir must end in a path separator.
RunningGame::RunningGame(const std::string& dir, uint32_t seed) : platform(dir + "fonts") {
    // The clock is set before the form exists, so the form starts from a time of 1000.
    platform.SetTime(1000);
    form = std::make_unique<TMainForm>(platform, FormOptions{dir, seed, true});
    form->FormCreate();
}

void RunningGame::Frame(uint32_t ms) {
    // The clock moves first, so the form's single pass sees the new time; the default step is 16
    // ms.
    platform.Advance(ms);
    form->RunOnce();
    // A closed form becomes an exception, so a benchmark stops instead of timing a game that has
    // ended.
    if (form->Closed()) throw std::runtime_error("The game stopped: " + form->FatalError());
}

void StartPuzzle(RunningGame& game, const std::string& picture, int gridSizeCode) {
    TMainForm& form = *game.form;
    form.settings.GridSizeCode = static_cast<uint8_t>(gridSizeCode);
    form.settings.RotatePieces = false;
    form.menu.PictureList = {picture};
    form.menu.PictureIndex = 0;
    form.SetScreen(Screen::Play);
    // If the puzzle cannot be built, the screen is left elsewhere, and that is reported here.
    if (form.shell.CurrentScreen != Screen::Play) throw std::runtime_error("The puzzle was not built");
    game.Frame();
}

namespace {

// Searches the play engine's children linearly for the piece at that row and column, skipping
// sprites that are not pieces; it throws if none matches.
PieceSprite* PieceAt(TMainForm& form, int row, int column) {
    TSpriteEngine& engine = form.playEngine->Engine();
    for (int i = 0; i < engine.ChildCount(); ++i)
        if (auto* p = dynamic_cast<PieceSprite*>(engine.Child(i)); p && p->Row == row && p->Column == column) return p;
    throw std::runtime_error("No such piece");
}

PlatformEvent Mouse(PlatformEvent::Type type, int x, int y) {
    PlatformEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.button = MouseButton::Left;
    return e;
}

}  // namespace

// Needs a game already on the play screen with at least two rows and three columns of pieces.
CarriedGroup::CarriedGroup(RunningGame& g) : game(g) {
    TMainForm& form = *game.form;
    auto& puzzle = form.puzzle;
    const int cw = puzzle.CellWidth, ch = puzzle.CellHeight;
    const int baseX = 120, baseY = 100;
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 2; ++c) {
            PieceSprite* p = PieceAt(form, r, c);
            // The four pieces are laid out cell by cell from (120, 100), so they sit edge to edge
            // as they would in the finished picture.
            p->X = baseX + (c - 1) * cw;
            p->Y = baseY + (r - 1) * ch;
            // Each piece takes a new top Z, so the group is drawn above every other piece.
            p->SetZ(++puzzle.TopZ);
            // Only inner edges are marked: (1,1) is joined right and below, (1,2) left and below,
            // (2,1) right and above, (2,2) left and above.
            auto& f = puzzle.JoinFlags[r][c];
            f.JoinedRight = c == 1;
            f.JoinedLeft = c == 2;
            f.JoinedBelow = r == 1;
            f.JoinedAbove = r == 2;
        }
    // The loose neighbour lies just beside where piece (1,3) belongs.
    PieceSprite* loose = PieceAt(form, 1, 3);
    // Piece (1,3) sits 2 pixels right and 1 pixel down from its slot beside (1,2).
    loose->X = baseX + 2 * cw + 2;
    loose->Y = baseY + 1;
    loose->SetZ(++puzzle.TopZ);

    PieceSprite* first = PieceAt(form, 1, 1);
    // The pointer anchor is the centre of piece (1,1).
    anchorX = static_cast<int>(first->X) + first->Width / 2;
    anchorY = static_cast<int>(first->Y) + first->Height / 2;
    game.Push(Mouse(PlatformEvent::Type::MouseMove, anchorX, anchorY));
    game.Frame();
    game.Frame();
    // The group is taken by a click, a press then a release, each in its own frame; the check
    // below requires that piece (2,2) is held as well, which shows that the whole group followed.
    game.Push(Mouse(PlatformEvent::Type::MouseDown, anchorX, anchorY));
    game.Frame();
    game.Push(Mouse(PlatformEvent::Type::MouseUp, anchorX, anchorY));
    game.Frame();
    if (!form.input.HoldingPiece || !PieceAt(form, 2, 2)->Held) throw std::runtime_error("The group was not picked up");
}

void CarriedGroup::Wobble() {
    // The four offsets walk a one-pixel square: (0,0), (1,0), (1,1), (0,1).
    static constexpr int kDx[4] = {0, 1, 1, 0};
    static constexpr int kDy[4] = {0, 0, 1, 1};
    // step & 3 cycles 0, 1, 2, 3, so every four calls return the pointer to the anchor.
    const int k = step++ & 3;
    game.Push(Mouse(PlatformEvent::Type::MouseMove, anchorX + kDx[k], anchorY + kDy[k]));
}

void OpenNewGameScreen(RunningGame& game) {
    game.form->SetScreen(Screen::NewGame);
    // 120 frames of 16 ms give the screen about 1.92 s of game time.
    for (int i = 0; i < 120; ++i) game.Frame();
    if (game.form->menu.PageCount < 1) throw std::runtime_error("The new-game screen found no pictures");
}

uint64_t FrameBytes(RunningGame& game) {
    TDirectDrawSurface& back = *game.form->display->Surface();
    // The counter is cleared first, so only this frame's drawing is counted.
    back.ResetDrawnBytes();
    game.Frame();
    // The flip's full copy is added as 2 bytes a pixel; a 640 x 480 buffer adds 614,400 bytes.
    return back.DrawnBytes() + static_cast<uint64_t>(back.Width()) * back.Height() * sizeof(uint16_t);
}

long PeakResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes; the struct starts zeroed, so a failed call reports 0.
    return usage.ru_maxrss;
}

}  // namespace velmar::perf
