/*
 * Keeps the game in progress in the resume file and brings it back at start. KeepWhatChanged keeps
 * the configuration and settings, then, on the play screen of an unfinished game, hands the resume
 * bytes over when the join flags differ from those last kept. Otherwise it re-captures after
 * KeepGameEveryMs and writes only if the bytes, ignoring play time, changed. Remember records what
 * was last handed over, and KeepingNextDue says when the next timed check falls due.
 * BringBackGameInProgress decodes, checks the picture, rebuilds through Restore, and sets a bad
 * file aside with a notice.
 */
#include "records/GameInProgress.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <limits>

#include "core/FileUtil.h"
#include "core/Screen.h"
#include "display/Sprite.h"
#include "play/BuildPuzzle.h"
#include "play/PlaySprites.h"
#include "records/Config.h"
#include "records/PictureScan.h"
#include "records/PuzzleRecord.h"
#include "records/ResumeFile.h"
#include "records/SettingsFile.h"
#include "ui/BackgroundWriter.h"
#include "ui/GameContext.h"
#include "ui/Notice.h"

namespace velmar {

namespace {

std::string ResumePath(const GameContext& form) { return form.shell.Paths.saves + ResumeFileName; }

// Compares the four join flags cell by cell, over a's rows and columns.
bool SameJoins(const JoinTable& a, const JoinTable& b) {
    for (size_t r = 0; r < a.size(); ++r)
        for (size_t c = 0; c < a[r].size(); ++c) {
            const JoinFlagSet &x = a[r][c], &y = b[r][c];
            if (x.JoinedRight != y.JoinedRight || x.JoinedLeft != y.JoinedLeft || x.JoinedAbove != y.JoinedAbove ||
                x.JoinedBelow != y.JoinedBelow)
                return false;
        }
    return true;
}

ResumedGame CaptureResumedGame(GameContext& form) {
    ResumedGame game;
    game.Slot = CaptureSavedGame(form);
    game.PicturePath = form.menu.GamePicturePath;
    // The slot's copy of the path is cut to MaxSlotPicturePath; the full path is kept separately
    // for finding the picture again.
    game.Slot.PicturePath = game.PicturePath.substr(0, MaxSlotPicturePath);
    // Clamped so each value fits its byte: tile 1..4, track 0..255.
    game.BackgroundTile = static_cast<uint8_t>(std::clamp(form.puzzle.BackgroundTile, 1, 4));
    game.StageTrack = static_cast<uint8_t>(std::clamp(form.play.StageTrack, 0, 255));
    game.TopZ = form.puzzle.TopZ;
    for (PieceSprite* piece : PlayPieces(form)) game.Pieces.push_back({piece->X, piece->Y, piece->Z()});
    const int n = form.puzzle.GridN;
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c) {
            const EdgeShape& bottom = form.puzzle.Edges(r, c).BottomEdge;
            // For each cell, row by row, the bottom knob's centre and direction and the piece's
            // inset are kept beside the slot's edges.
            game.Cells.push_back({bottom.KnobCentre, bottom.Outward,
                                  form.puzzle.PieceInsets[static_cast<size_t>(r - 1)][static_cast<size_t>(c - 1)]});
        }
    return game;
}

bool Keepable(const ResumedGame& game) {
    // Needs a grid code of 1..6, at least one piece, and one edge record per piece.
    return game.Slot.GridSizeCode >= 1 && game.Slot.GridSizeCode <= 6 && !game.Pieces.empty() &&
           game.Pieces.size() == game.Slot.Edges.size();
}

// Two versions of one game compare equal when only the time played differs.
std::vector<uint8_t> WithoutTime(std::vector<uint8_t> bytes) {
    const size_t at = ResumePlayTimeOffset(bytes);
    // Zeroed only when the bytes reach past both fields: 4 at the play-time offset and the 4-byte
    // check sum at the end.
    if (bytes.size() >= at + 4 + 4) {
        std::fill_n(bytes.begin() + static_cast<long>(at), 4, 0);
        std::fill_n(bytes.end() - 4, 4, 0);  // the check sum covers the time
    }
    return bytes;
}

void Remember(GameContext& form, const std::vector<uint8_t>& bytes) {
    form.keeping.GameKept = WithoutTime(bytes);
    form.keeping.JoinsKept = form.puzzle.JoinFlags;
    form.keeping.GameKeptAtMs = form.play.PlayTimeMs;
}

void HandOver(GameContext& form, const std::vector<uint8_t>& bytes) {
    Remember(form, bytes);
    // The player was told at start that nothing can be kept.
    if (!form.shell.KeepsFiles) return;
    form.writer->Write(ResumePath(form), std::string(bytes.begin(), bytes.end()));
}

void KeepIfChangedOverTime(GameContext& form) {
    auto& keeping = form.keeping;
    const uint32_t now = form.play.PlayTimeMs;
    // A play time that went back restarts the interval, so the unsigned difference below cannot
    // wrap.
    if (now < keeping.GameKeptAtMs) keeping.GameKeptAtMs = now;
    if (now - keeping.GameKeptAtMs < KeepGameEveryMs) return;
    const ResumedGame game = CaptureResumedGame(form);
    if (!Keepable(game)) return;
    const std::vector<uint8_t> bytes = EncodeResumedGame(game);
    // An unchanged game only restarts the interval, so it is not captured again on every call.
    if (WithoutTime(bytes) != keeping.GameKept)
        HandOver(form, bytes);
    else
        keeping.GameKeptAtMs = now;
}

void TellTroubleOnce(GameContext& form) {
    const std::vector<std::string> failures = form.writer->TakeFailures();
    // Failures are taken, and so cleared, on every call, but the notice is shown once.
    if (failures.empty() || form.keeping.TroubleShown) return;
    form.keeping.TroubleShown = true;
    ShowNotice(form, "The game cannot write its files; progress is not kept");
}

// The kept game becomes the game in progress, exactly as it was left.
void Restore(GameContext& form, const ResumedGame& game, const std::string& picture, int pictureWidth) {
    const SavedGame& slot = game.Slot;
    form.settings.GridSizeCode = slot.GridSizeCode;
    ChooseGamePicture(form, picture, slot.PictureIndex);
    form.play.PlayTimeMs = slot.PlayTimeMs;

    auto& puzzle = form.puzzle;
    const int n = slot.GridN();
    // The cell width comes from the decoded picture: 600 pixels on a grid of 5 gives 120.
    const int32_t cellWidth = pictureWidth / n;
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c) {
            const size_t i = static_cast<size_t>((r - 1) * n + (c - 1));
            EdgeRecord& cell = puzzle.Edges(r, c);
            cell = slot.Edges[i];
            const ResumeCell& kept = game.Cells[i];
            cell.BottomEdge.Outward = kept.BottomOutward;
            cell.BottomEdge.KnobCentre =
                ResolveBottomKnobCentre(static_cast<uint8_t>(kept.BottomKnobCentre), kept.BottomKnobCentre, cellWidth,
                                        cell.BottomEdge.NeckWidth);
            puzzle.PieceInsets[static_cast<size_t>(r - 1)][static_cast<size_t>(c - 1)] = kept.Inset;
        }
    puzzle.JoinFlags = slot.JoinFlags;
    puzzle.BackgroundTile = game.BackgroundTile;
    ForgetPlayInProgress(form);
    try {
        // A refusal becomes a SlotFileError, so the caller's catch sets the file aside.
        ResumePuzzle(form);
    } catch (const PuzzleRefused& refused) {
        throw SlotFileError(refused.what());
    }
    const std::vector<PieceSprite*> pieces = PlayPieces(form);
    if (pieces.size() != game.Pieces.size()) {
        // The sprites just built are freed before the mismatch is reported.
        form.playEngine->Engine().FreeChildren();
        throw SlotFileError("The game in progress does not match its picture");
    }
    int32_t topZ = game.TopZ;
    for (size_t i = 0; i < pieces.size(); ++i) {
        PieceSprite& piece = *pieces[i];
        // Each piece starts unturned and is turned right as many quarters as were kept.
        piece.Rotation = 0;
        for (int k = 0; k < slot.Pieces[i].Rotation; ++k) piece.Rotate(QuarterTurn::Right);
        // Turning raised the piece: its place and height come after.
        piece.X = game.Pieces[i].X;
        piece.Y = game.Pieces[i].Y;
        piece.SetZ(game.Pieces[i].Z);
        // TopZ is raised to the highest kept Z, so a piece raised later goes above all of them.
        topZ = std::max(topZ, game.Pieces[i].Z);
    }
    puzzle.TopZ = topZ;
    // A track outside 2..6 falls back to 2.
    form.play.StageTrack = game.StageTrack >= 2 && game.StageTrack <= 6 ? game.StageTrack : 2;
    form.play.GameInProgress = true;
}

// A kept game that cannot come back is moved out of the way, so the next
// leave does not overwrite it and the player is told only this once.
void SetAside(GameContext& form, const std::string& why) {
    const std::string kept = SetAsideDamaged(ResumePath(form), DamagedResumeSuffix);
    if (!kept.empty())
        ShowNotice(form, "Resume: " + why + " (kept as " + kept + ")");
    else
        ShowNotice(form, "Resume: " + why);
}

}  // namespace

void KeepGameInProgress(GameContext& form) {
    if (!form.play.GameInProgress) return;
    const ResumedGame game = CaptureResumedGame(form);
    if (Keepable(game)) HandOver(form, EncodeResumedGame(game));
}

void EndGameInProgress(GameContext& form) {
    form.keeping.GameKept.clear();
    form.keeping.JoinsKept = {};
    form.keeping.GameKeptAtMs = 0;
    // The in-memory record is cleared even when no files are kept; the file is removed only when
    // they are.
    if (form.shell.KeepsFiles) form.writer->Remove(ResumePath(form));
}

void KeepWhatChanged(GameContext& form) {
    // Nothing is kept once the shell is closed.
    if (form.shell.Closed) return;
    KeepConfig(form);
    KeepSettingsFile(form);
    const auto& play = form.play;
    if (play.GameInProgress && !play.PuzzleComplete && form.shell.CurrentScreen == Screen::Play) {
        if (!SameJoins(form.puzzle.JoinFlags, form.keeping.JoinsKept))
            KeepGameInProgress(form);
        else
            KeepIfChangedOverTime(form);
    }
    TellTroubleOnce(form);
}

FrameDue KeepingNextDue(const GameContext& form) {
    const auto& play = form.play;
    if (!play.GameInProgress || play.PuzzleComplete || form.shell.CurrentScreen != Screen::Play)
        return FrameDue::Never();
    // The min gives since = 0 when the kept time is ahead of the play time. The check is due after
    // the remainder of KeepGameEveryMs, or at once when the interval has passed.
    const uint32_t since = play.PlayTimeMs - std::min(play.PlayTimeMs, form.keeping.GameKeptAtMs);
    return FrameDue::In(since < KeepGameEveryMs ? KeepGameEveryMs - since : 0);
}

void KeepEverythingOnLeave(GameContext& form) {
    KeepGameInProgress(form);
    KeepSettingsFile(form);
    SaveConfig(form);  // waits for every write handed over so far
    // Failures on leaving are dropped without a notice.
    form.writer->TakeFailures();
}

void BringBackGameInProgress(GameContext& form) {
    const std::string path = ResumePath(form);
    std::vector<uint8_t> bytes;
    const FileRead read = ReadFileBytes(path, MaxSlotFileBytes, bytes);
    // With no file, there is nothing to resume and nothing is said.
    if (read == FileRead::CannotOpen) return;
    const bool readFailed = read != FileRead::Done;
    try {
        // Any other failed read is treated as a damaged file.
        if (readFailed) throw SlotFileError("it cannot be read");
        const ResumedGame game = DecodeResumedGame(bytes);
        const std::string picture = FindSavedPicture(form, game.PicturePath);
        SavedGame slot = game.Slot;
        slot.PicturePath = picture;
        PictureData decoded = CheckSavedPicture(slot);
        const int pictureWidth = decoded.width;
        // The rebuild takes the picture already decoded.
        form.menu.CheckedPicturePath = picture;
        form.menu.CheckedPicture = std::move(decoded);
        Restore(form, game, picture, pictureWidth);
        // The bytes as read are remembered, so an unchanged game is not written back at the next
        // keep.
        Remember(form, bytes);
    } catch (const SlotFileError& error) {
        // A game that failed to come back is not left marked as in progress.
        form.play.GameInProgress = false;
        SetAside(form, error.what());
    }
}

}  // namespace velmar
