// A random player of whole games on the real game folder: new games of every
// size with and without turns, carrying, turning, solving, Escape at any
// moment (also during the finish), Resume, F1 and F2, saving and loading
// through the screens, options, the score table, names typed in any script,
// and leaving and starting again on the same folder, also by closing the
// window or a kill in the middle of a name or of the options, with pictures
// added to and taken from the folder between runs (so that loaded games
// name pictures that moved in the list). After every action the
// game's own rules are checked; the sanitizer build adds its checks of
// memory and undefined behaviour to every frame.
//
// VELMAR_RANDOM_PLAYER_MINUTES sets the virtual minutes played (a short run
// by default: 5, and under the sanitizers 0.75) and VELMAR_RANDOM_PLAYER_SEED
// the seed.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <tuple>

#include "app/MainForm.h"
#include "core/Screen.h"
#include "display/Sprite.h"
#include "drive/ScriptRunner.h"
#include "drive/SolveStep.h"
#include "menus/MenuScreens.h"
#include "platform/HeadlessPlatform.h"
#include "play/BuildPuzzle.h"
#include "play/PlayScreen.h"
#include "play/PlaySprites.h"
#include "play/PlayTable.h"
#include "records/PictureScan.h"
#include "records/SlotFile.h"
#include "support/TestGame.h"
#include "ui/BackgroundWriter.h"
#include "ui/MenuFramework.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;

double EnvNumber(const char* name, double fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    return end && *end == '\0' && value > 0 ? value : fallback;
}

// Names as players type them: plain, accented, in other scripts, too long.
const char* const kNames[] = {"Ana",
                              "Zo\xC3\xAB",
                              "J\xC3\xBCrgen Gro\xC3\x9F",
                              "\xE6\x9D\x8E\xE5\xB0\x8F\xE9\xBE\x99",
                              "A very long name that goes on and on and on and on",
                              "x"};

class RandomPlayer {
public:
    RandomPlayer(uint32_t seed, double minutes) : rng_(seed), wantedMs_(minutes * 60000.0) {
        const fs::path game = VELMAR_GAME_DIR;
        for (const char* item : {"velmar.dxg", "sounds.dxg", "Music", "Images", "fonts"})
            fs::copy(game / item, dir_.Path() / item, fs::copy_options::recursive);
        Start();
    }

    void Play() {
        while (playedMs_ + Elapsed() < wantedMs_ && !::testing::Test::HasFailure()) {
            ActOnce();
            Check();
            if (form_->Closed()) {
                if (!form_->FatalError().empty()) {
                    Fail("the game ended with an error: " + form_->FatalError());
                    return;
                }
                Restart();
            }
        }
        playedMs_ += Elapsed();
    }

    std::string Summary() const {
        std::ostringstream out;
        out << "random player: " << playedMs_ / 60000.0 << " virtual minutes, " << actions_ << " actions, " << starts_
            << " game starts, " << solved_ << " puzzles solved, " << finishesLeft_ << " finishes left with Escape, "
            << saves_ << " saves, " << loads_ << " loads, " << drags_ << " drags, " << unfocused_
            << " pauses unfocused, " << kills_ << " kills, " << picturesAdded_ << " pictures added";
        return out.str();
    }

private:
    // --- the game process ----------------------------------------------------
    void Start() {
        platform_ = std::make_unique<HeadlessPlatform>(dir_.Str() + "fonts/");
        platform_->SetTime(1000);
        FormOptions options;
        options.appDir = dir_.Str();
        options.seed = rng_();
        form_ = std::make_unique<TMainForm>(*platform_, options);
        form_->FormCreate();
        runner_ = std::make_unique<ScriptRunner>(*platform_, *form_, 16);
        RegisterPlaySteps(*runner_);
        startMs_ = platform_->Milliseconds();
        ++starts_;
        Do("key Escape");  // past the intro
        Until([&] { return CurrentScreen() == Screen::MainMenu; }, 300);
        lastScreen_ = CurrentScreen();
        offsets_.clear();
    }

    void Restart() {
        playedMs_ += Elapsed();
        runner_.reset();
        form_.reset();
        platform_.reset();
        if (Roll(3) == 0) ChangePictures();
        Start();
    }

    // The process killed: what the writer had handed to the disk stays, and
    // nothing else is written.
    void Kill() {
        log_.push_back("(killed)");
        form_->writer->Flush();
        ++kills_;
        Restart();
    }

    // Between runs the player adds a picture whose name sorts first, or
    // deletes one (perhaps one a saved game names).
    void ChangePictures() {
        const fs::path images = dir_.Path() / "Images";
        std::vector<fs::path> pictures;
        for (const auto& entry : fs::directory_iterator(images)) pictures.push_back(entry.path());
        std::sort(pictures.begin(), pictures.end());
        if (pictures.empty()) return;
        const fs::path& some = pictures[static_cast<size_t>(Roll(static_cast<int>(pictures.size())))];
        if (pictures.size() > 4 && Roll(2)) {
            fs::remove(some);
            log_.push_back("(removed " + some.filename().string() + ")");
        } else {
            const fs::path added = images / ("0 added " + std::to_string(++picturesAdded_) + ".jpg");
            fs::copy_file(some, added);
            log_.push_back("(added " + added.filename().string() + ")");
        }
    }

    double Elapsed() const { return platform_->Milliseconds() - startMs_; }

    void Do(const std::string& line) {
        if (form_->Closed()) return;
        log_.push_back(line);
        if (log_.size() > 40) log_.pop_front();
        try {
            runner_->Step(line);
        } catch (const ScriptError& error) {
            Fail(std::string("step '") + line + "' failed: " + error.what());
        }
    }
    void Frames(int n) { Do("frames " + std::to_string(n)); }
    void Click(int x, int y) {
        Do("move " + std::to_string(x) + " " + std::to_string(y));
        Frames(1);
        Do("click " + std::to_string(x) + " " + std::to_string(y));
    }
    template <typename Done>
    void Until(Done done, int frames) {
        int ran = 0;
        for (; ran < frames && !done() && !form_->Closed(); ++ran) runner_->Frames(1);
        log_.push_back("(" + std::to_string(ran) + " frames until the screen changed)");
        if (log_.size() > 40) log_.pop_front();
    }
    velmar::Screen CurrentScreen() const { return form_->shell.CurrentScreen; }
    int Roll(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

    // --- actions ---------------------------------------------------------------
    void ActOnce() {
        ++actions_;
        log_.push_back("--");
        if (log_.size() > 40) log_.pop_front();
        if (CurrentScreen() == Screen::Play) return ActOnPlay();
        if (CurrentScreen() == Screen::Finished) return ActOnNameEntry();
        if (CurrentScreen() != Screen::MainMenu) {
            // Any other screen: leave it with Back, sometimes with Escape.
            if (Roll(2))
                Do("key Escape");
            else
                Click(100, 560);
            Until([&] { return CurrentScreen() == Screen::MainMenu; }, 200);
            return;
        }
        ActOnMainMenu();
    }

    void MenuButton(int i) {
        Frames(40);  // the buttons slide in
        Click(400, (i - 1) * 36 + 223 + 17);
        const velmar::Screen from = CurrentScreen();
        Until([&] { return CurrentScreen() != from; }, 200);
        Frames(40);
    }

    void ActOnMainMenu() {
        const bool inProgress = form_->play.GameInProgress;
        switch (Roll(inProgress ? 12 : 8)) {
        case 0:
        case 1:
        case 2:
            return NewGame();
        case 3:
            return ThroughLoadScreen();
        case 4:
            return Options();
        case 5:
            MenuButton(5);
            Frames(Roll(60));
            return;  // the score table
        case 6:
            return Roll(4) == 0 ? Leave() : QuickKey();
        case 7:
            MenuButton(4);
            Frames(Roll(100));
            return;  // the credits
        case 8:
        case 9:
            MenuButton(9);
            return;  // Resume
        default:
            return ThroughSaveScreen();
        }
    }

    // The window loses the focus for a while: the game is paused, its clock
    // included, until it comes back.
    void Unfocused() {
        ++unfocused_;
        Do("unfocus");
        Frames(1);
        runner_->UpToNow();
        const uint32_t before = form_->play.PlayTimeMs;
        Frames(Roll(600));
        runner_->UpToNow();
        if (form_->play.PlayTimeMs != before) Fail("the play clock ran while the window was unfocused");
        Do("focus");
        Frames(2);
    }

    void QuickKey() {
        const bool f1 = Roll(2);
        const uint32_t before = form_->play.PlayTimeMs;
        form_->notice.Line.clear();
        Do(f1 ? "key F1" : "key F2");
        Frames(2);
        if (f1 && form_->notice.Line == "Game saved in slot 1") {
            ++saves_;
            CheckSlotHoldsTheGame(1, before);
        }
        if (!f1 && form_->notice.Line == "Game loaded from slot 1") {
            ++loads_;
            CheckLoadedPicture();
        }
    }

    void NewGame() {
        MenuButton(1);
        if (CurrentScreen() != Screen::NewGame) return;
        const int pictures = static_cast<int>(form_->menu.PictureList.size());
        const int index = Roll(std::max(1, std::min(pictures, 15)));
        Click(index / 3 * 120 + 149, index % 3 * 95 + 251);
        // Mostly the smaller sizes: a solve of 8x8 takes long.
        static const int kSizes[] = {1, 1, 1, 2, 2, 3, 4, 5, 6};
        const int code = kSizes[Roll(9)];
        static const int kGridX[] = {200, 237, 274};
        Click(kGridX[(code - 1) % 3], code <= 3 ? 533 : 560);
        if (Roll(2)) Click(425, 561);  // turns on or off
        Click(700, 560);
        if (Roll(6) == 0) Click(640, 505);  // Next, while Play is under way
        Until([&] { return CurrentScreen() == Screen::Play; }, 300);
        if (CurrentScreen() != Screen::NewGame) return;
        // Play refused the picture: the screen stays, with its buttons.
        Frames(60);
        if (form_->menu.OkButtonX != OkRestX || form_->menu.BackButtonX != BackRestX)
            Fail("the new-game screen stayed without its buttons");
    }

    void ActOnPlay() {
        auto& play = form_->play;
        if (play.PuzzleComplete) {
            // The finish: wait some, Escape at a random moment, P now and then.
            const int roll = Roll(6);
            if (roll == 0) Do("key p");
            if (roll <= 1) {
                Do("key Escape");
                ++finishesLeft_;
            }
            if (roll == 2) return HoldAKeyIntoTheNameEntry();
            Frames(Roll(90));
            return;
        }
        switch (Roll(14)) {
        case 0:
        case 1:
        case 2:
            return CarryPiece();
        case 12:
        case 13:
            return DragPiece();
        case 3:
            return TurnPiece();
        case 4:
        case 5:
            Do("solve");
            if (form_->play.PuzzleComplete) ++solved_;
            Frames(Roll(250));  // into the finish, sometimes to its end
            return;
        case 6:
            Do("key Escape");
            Frames(2);
            return;
        case 7:
            return QuickKey();
        case 8:
            Click(520, 580);
            Frames(20);
            return;  // the hint tool
        case 9:
            Do("key a");
            ClickAPiece();
            return;
        case 10:
            if (Roll(3) == 0) return Unfocused();
            Frames(Roll(600));
            return;
        default:
            Click(675, 580);
            Frames(20);
            return;  // the whole picture and back
        }
    }

    // A tool key held down as the finish gives way to the name entry: its
    // repeats must not reach the name.
    void HoldAKeyIntoTheNameEntry() {
        Do("keydown z");
        Frames(Roll(250));
        auto& records = form_->records;
        const bool open = CurrentScreen() == Screen::Finished && records.EnteringName;
        const std::string before = open ? records.HighScores[static_cast<size_t>(records.NewEntryRank)].PlayerName : "";
        Do("type zzz");  // the held key repeats
        Frames(1);
        if (open && records.EnteringName &&
            records.HighScores[static_cast<size_t>(records.NewEntryRank)].PlayerName != before)
            Fail("a key held since the finish typed into the name");
        Do("keyup z");
        Frames(1);
    }

    PieceSprite* RandomPiece() {
        std::vector<PieceSprite*> pieces = Pieces();
        if (pieces.empty()) return nullptr;
        return pieces[static_cast<size_t>(Roll(static_cast<int>(pieces.size())))];
    }

    void ClickAPiece() {
        if (PieceSprite* piece = RandomPiece()) {
            const int x = static_cast<int>(piece->X) + piece->Width / 2;
            const int y = static_cast<int>(piece->Y) + piece->Height / 2;
            Click(std::clamp(x, 1, 798), std::clamp(y, 1, 560));
        }
        Do("key z");
    }

    void CarryPiece() {
        PieceSprite* piece = RandomPiece();
        if (!piece) return;
        const int x = std::clamp(static_cast<int>(piece->X) + piece->Width / 2, 1, 798);
        const int y = std::clamp(static_cast<int>(piece->Y) + piece->Height / 2, 1, 560);
        Click(x, y);
        for (int i = Roll(4); i >= 0; --i) {
            Do("move " + std::to_string(Roll(800)) + " " + std::to_string(Roll(560)));
            Frames(1 + Roll(3));
            if (Roll(8) == 0) {
                Do("key Escape");  // leaves play with the group carried
                Frames(2);
                return;
            }
        }
        Click(Roll(780) + 10, Roll(540) + 10);
    }

    // Pressed on a piece, moved with the button held (sometimes with no
    // frame between the steps), released: beyond a few pixels the piece is
    // put down where the button is released, within them it stays carried.
    void DragPiece() {
        PieceSprite* piece = RandomPiece();
        if (!piece) return;
        Do("key z");
        const int x = std::clamp(static_cast<int>(piece->X) + piece->Width / 2, 1, 798);
        const int y = std::clamp(static_cast<int>(piece->Y) + piece->Height / 2, 1, 560);
        Do("move " + std::to_string(x) + " " + std::to_string(y));
        if (Roll(2)) Frames(1);
        const bool carrying = form_->input.HoldingPiece;
        Do("down left");
        Frames(Roll(3));
        int farthest = 0;
        for (int i = Roll(4); i >= 0; --i) {
            const bool small = Roll(4) == 0;
            const int mx = small ? x + Roll(9) - 4 : Roll(800), my = small ? y + Roll(9) - 4 : Roll(560);
            farthest = std::max({farthest, std::abs(mx - x), std::abs(my - y)});
            Do("move " + std::to_string(mx) + " " + std::to_string(my));
            Frames(Roll(3));
            if (Roll(12) == 0) {
                Do("key Escape");  // leaves play with the button held
                Frames(2);
                Do("up");
                Frames(2);
                return;
            }
        }
        Do("up");
        Frames(2);
        ++drags_;
        if (CurrentScreen() != Screen::Play || form_->play.PuzzleComplete) return;
        // A press that put a carried piece down starts no drag; one that
        // picked a piece up and was dragged puts it down at the release.
        if (carrying && form_->input.HoldingPiece) Fail("the press on a carried piece did not put it down");
        if (!carrying && farthest > DragSlop && form_->input.HoldingPiece)
            Fail("a dragged piece stays on the pointer after the release");
    }

    void TurnPiece() {
        const char* modifier = Roll(2) ? "Shift" : "Ctrl";
        Do(std::string("keydown ") + modifier);
        ClickAPiece();
        Do(std::string("keyup ") + modifier);
        Frames(1);
    }

    void ActOnNameEntry() {
        if (form_->records.EnteringName && Roll(3)) {
            Do(std::string("type ") + kNames[Roll(6)]);
            if (Roll(2)) Do("key Backspace");
            if (Roll(2)) Do("key Enter");
        }
        Frames(20);
        if (Roll(3))
            Click(700, 560);
        else
            Do("key Escape");
        Until([&] { return CurrentScreen() != Screen::Finished; }, 200);
    }

    void ThroughSaveScreen() {
        MenuButton(8);
        if (CurrentScreen() != Screen::SaveGame) return;
        const int slot = 1 + Roll(8);
        if (Roll(4)) Click(200, slot * 38 + 185);
        if (Roll(2)) Do(std::string("type ") + kNames[Roll(6)]);
        if (Roll(6) == 0) {
            // Gone with the name half typed: it is not kept (checked in the
            // next run, where every named slot must hold a game).
            if (Roll(2))
                Do("close");
            else
                Kill();
            return;
        }
        if (Roll(5) == 0) Do("key F1");
        const bool ok = Roll(4) != 0;
        form_->notice.Line.clear();
        if (ok)
            Click(700, 560);
        else
            Click(100, 560);
        const bool saved = form_->records.SavedNoticeShown;
        const bool told = !form_->notice.Line.empty();
        const int selected = form_->records.SelectedSlot;
        Until([&] { return CurrentScreen() != Screen::SaveGame; }, 300);
        if (saved) {
            ++saves_;
            CheckSlotHoldsTheGame(selected, form_->play.PlayTimeMs);
        }
        if (ok && !saved && !told) Fail("OK on the save screen neither saved nor said why");
    }

    void ThroughLoadScreen() {
        MenuButton(2);
        if (CurrentScreen() != Screen::LoadGame) return;
        Click(200, (1 + Roll(8)) * 38 + 185);
        Click(Roll(4) ? 700 : 100, 560);
        Until([&] { return CurrentScreen() != Screen::LoadGame; }, 300);
        if (CurrentScreen() == Screen::Play) {
            ++loads_;
            CheckLoadedPicture();
        }
    }

    // The loaded game's picture is the chosen one, where the list has it.
    void CheckLoadedPicture() {
        const auto& menu = form_->menu;
        const auto index = static_cast<size_t>(menu.PictureIndex);
        if (menu.PictureIndex < 0 || index >= menu.PictureList.size() ||
            menu.PictureList[index] != menu.GamePicturePath)
            Fail("the loaded game's picture is not the chosen one");
    }

    void Options() {
        MenuButton(3);
        if (CurrentScreen() != Screen::Options) return;
        static const int kSpots[][2] = {{300, 287}, {300, 322}, {300, 392}, {450, 357}, {600, 427}, {520, 357}};
        for (int i = Roll(4); i > 0; --i) {
            const auto& spot = kSpots[Roll(6)];
            Click(spot[0], spot[1]);
        }
        if (Roll(8) == 0) {
            // Gone from the options screen: the next run has the options as
            // they were before it opened.
            const Settings before = form_->settings;
            const Settings confirmed = form_->menu.Backup;
            if (Roll(2)) {
                Do("close");
                Restart();
            } else {
                Kill();
            }
            const Settings& now = form_->settings;
            if (now.RotatePieces != confirmed.RotatePieces || now.MusicVolume != confirmed.MusicVolume ||
                now.SoundsVolume != confirmed.SoundsVolume)
                Fail("options not confirmed were kept (rotate " + std::to_string(before.RotatePieces) + ", volumes " +
                     std::to_string(before.MusicVolume) + "/" + std::to_string(before.SoundsVolume) + ")");
            return;
        }
        Click(Roll(2) ? 700 : 100, 560);
        Until([&] { return CurrentScreen() != Screen::Options; }, 200);
    }

    void Leave() {
        MenuButton(7);
        Until([&] { return form_->Closed(); }, 600);
        if (!form_->Closed()) Fail("the exit screen did not end the game");
    }

    // --- the game's rules --------------------------------------------------------
    std::vector<PieceSprite*> Pieces() const {
        std::vector<PieceSprite*> out;
        TSpriteEngine& engine = form_->playEngine->Engine();
        for (int i = 0; i < engine.ChildCount(); ++i)
            if (auto* p = dynamic_cast<PieceSprite*>(engine.Child(i)); p && !p->PendingFree()) out.push_back(p);
        return out;
    }

    void Fail(const std::string& what) {
        std::ostringstream steps;
        for (const std::string& line : log_) steps << "  " << line << "\n";
        ADD_FAILURE() << what << "\nafter action " << actions_ << " (" << (playedMs_ + Elapsed()) / 60000.0
                      << " virtual minutes); the last steps:\n"
                      << steps.str();
    }

    // The slot's file holds the game in progress as it was between the save
    // and now (the clock may have run on for a frame or two since).
    void CheckSlotHoldsTheGame(int slot, uint32_t playTimeBefore) {
        const std::string path = dir_.Str() + SlotFileName(slot);
        try {
            const SavedGame saved = DecodeSavedGame(ReadSlotFile(path));
            if (saved.PlayTimeMs < playTimeBefore || saved.PlayTimeMs > form_->play.PlayTimeMs ||
                saved.GridN() != form_->puzzle.GridN)
                Fail("slot " + std::to_string(slot) + " was said to be saved but holds another game");
        } catch (const std::exception& error) {
            Fail("slot " + std::to_string(slot) + " was said to be saved but cannot be read: " + error.what());
        }
    }

    void Check() {
        if (form_->Closed()) return;
        TMainForm& f = *form_;
        const velmar::Screen screen = CurrentScreen();

        // A name is only ever open on its own screen.
        if (f.records.EnteringName && screen != Screen::Finished)
            Fail("a score's name is open away from the name entry");
        if (f.records.EditingSlotName && screen != Screen::SaveGame)
            Fail("a slot name is open away from the save screen");

        // Once listed, each picture is in the list once, in file-name order,
        // with one thumbnail entry.
        const auto& menu = f.menu;
        if (menu.FolderListed) {
            if (menu.Thumbnails.size() != menu.PictureList.size())
                Fail("the thumbnail table has " + std::to_string(menu.Thumbnails.size()) + " entries for " +
                     std::to_string(menu.PictureList.size()) + " pictures");
            const auto name = [](const std::string& path) { return path.substr(path.rfind('/') + 1); };
            for (size_t i = 1; i < menu.PictureList.size(); ++i)
                if (name(menu.PictureList[i]) < name(menu.PictureList[i - 1]))
                    Fail("the picture list is out of order at " + menu.PictureList[i]);
            std::vector<std::string> paths = menu.PictureList;
            std::sort(paths.begin(), paths.end());
            if (std::adjacent_find(paths.begin(), paths.end()) != paths.end()) Fail("a picture is in the list twice");
        }

        // The table stays in order.
        for (int i = 1; i < 8; ++i)
            if (f.records.HighScores[static_cast<size_t>(i)].Score <
                f.records.HighScores[static_cast<size_t>(i + 1)].Score)
                Fail("the score table is out of order");

        // A slot holds a game exactly when it is named (its name may be open
        // for typing on the save screen).
        if (screen != Screen::SaveGame)
            for (int i = 1; i <= 8; ++i) {
                const bool file = fs::exists(dir_.Str() + SlotFileName(i));
                const bool named = f.records.SlotNames[static_cast<size_t>(i)] != "Empty Slot";
                if (file != named)
                    Fail("slot " + std::to_string(i) +
                         (file ? " holds a game but is named Empty Slot" : " is named but holds no game"));
            }

        // The carried and targeted sprites are sprites of the play engine.
        TSpriteEngine& engine = f.playEngine->Engine();
        bool targetFound = Table(f).Target() == nullptr;
        bool anyHeld = false;
        for (int i = 0; i < engine.ChildCount(); ++i) {
            if (engine.Child(i) == Table(f).Target()) targetFound = true;
            if (auto* sprite = dynamic_cast<PlayImageSprite*>(engine.Child(i));
                sprite && sprite->Held && !sprite->PendingFree())
                anyHeld = true;
        }
        if (!targetFound) Fail("the targeted sprite is no longer in the play engine");
        if (screen == Screen::Play && lastScreen_ != Screen::Play && (anyHeld || f.input.HoldingPiece))
            Fail("something is held on entering play");
        if (screen == Screen::Play && anyHeld != f.input.HoldingPiece)
            Fail(anyHeld ? "a sprite follows the pointer that the game does not know is carried"
                         : "the game thinks a piece is carried but none is");
        lastScreen_ = screen;

        if (!f.play.GameInProgress) {
            offsets_.clear();
            return;
        }
        const std::vector<PieceSprite*> pieces = Pieces();
        const size_t expected = static_cast<size_t>(f.puzzle.GridN) * static_cast<size_t>(f.puzzle.GridN);
        if (!f.play.PuzzleComplete && pieces.size() != expected)
            Fail("the puzzle has " + std::to_string(pieces.size()) + " pieces, not " + std::to_string(expected));
        if (f.play.PuzzleComplete && screen == Screen::Play && !pieces.empty())
            Fail("pieces are left over a finished picture");
        CheckGroupsRigid(pieces);
    }

    // Joined pieces keep their places to each other: upright neighbours lie a
    // cell apart, and no pair moves apart while neither is turned.
    void CheckGroupsRigid(const std::vector<PieceSprite*>& pieces) {
        const PuzzleState& puzzle = form_->puzzle;
        std::map<std::pair<int, int>, PieceSprite*> at;
        for (PieceSprite* p : pieces) at[{p->Row, p->Column}] = p;
        std::map<std::tuple<int, int, int>, Offset> now;
        for (PieceSprite* p : pieces) {
            const auto& flags = puzzle.JoinFlags[p->Row][p->Column];
            for (int down = 0; down <= 1; ++down) {
                if (!(down ? flags.JoinedBelow : flags.JoinedRight)) continue;
                const auto other = at.find({p->Row + down, p->Column + 1 - down});
                if (other == at.end()) continue;
                const PieceSprite* q = other->second;
                const Offset offset{std::lrint(q->X - p->X), std::lrint(q->Y - p->Y), p->Rotation * 4 + q->Rotation};
                if (p->Rotation == 0 && q->Rotation == 0 &&
                    (offset.dx != (down ? 0 : puzzle.CellWidth) || offset.dy != (down ? puzzle.CellHeight : 0)))
                    Fail("joined upright pieces lie apart");
                const auto key = std::make_tuple(p->Row, p->Column, down);
                const auto before = offsets_.find(key);
                if (before != offsets_.end() && before->second.turns == offset.turns &&
                    (before->second.dx != offset.dx || before->second.dy != offset.dy))
                    Fail("a joined group moved apart");
                now[key] = offset;
            }
        }
        offsets_ = std::move(now);
    }

    struct Offset {
        long dx = 0;
        long dy = 0;
        int turns = 0;  // both pieces' turns
    };

    testing::TempDir dir_;
    std::mt19937 rng_;
    double wantedMs_;
    double playedMs_ = 0;
    uint32_t startMs_ = 0;
    std::unique_ptr<HeadlessPlatform> platform_;
    std::unique_ptr<TMainForm> form_;
    std::unique_ptr<ScriptRunner> runner_;
    std::deque<std::string> log_;
    std::map<std::tuple<int, int, int>, Offset> offsets_;
    velmar::Screen lastScreen_ = velmar::Screen::Intro;
    long actions_ = 0, starts_ = 0, solved_ = 0, finishesLeft_ = 0, saves_ = 0, loads_ = 0, drags_ = 0, unfocused_ = 0,
         kills_ = 0;
    int picturesAdded_ = 0;
};

#ifndef VELMAR_RANDOM_PLAYER_DEFAULT_MINUTES
#define VELMAR_RANDOM_PLAYER_DEFAULT_MINUTES 5
#endif

TEST(RandomPlayer, PlaysWholeGamesKeepingTheGamesRules) {
    const auto seed = static_cast<uint32_t>(EnvNumber("VELMAR_RANDOM_PLAYER_SEED", 16));
    RandomPlayer player(seed, EnvNumber("VELMAR_RANDOM_PLAYER_MINUTES", VELMAR_RANDOM_PLAYER_DEFAULT_MINUTES));
    player.Play();
    std::cout << player.Summary() << " (seed " << seed << ")\n";
    ::testing::Test::RecordProperty("summary", player.Summary());
}

}  // namespace
}  // namespace velmar
