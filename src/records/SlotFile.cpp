/*
 * Lays out a slot file as a fixed header (magic, picture path with a length byte, grid-size code,
 * picture index, play time), then one 33-byte edge record per cell, the join flags and one 7-byte
 * entry per piece, all through ByteWriter and ByteReader. EncodeSavedGame sizes its buffer with
 * SlotFileSize, and DecodeSavedGame checks the byte count against the same function, so the layout
 * and the size must change together. ReadSlotFile and WriteSlotFile turn file errors into
 * SlotFileError notices. ResolveBottomKnobCentre rebuilds a bottom knob centre from the single
 * byte the file keeps.
 */
#include "records/SlotFile.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "core/ByteReader.h"
#include "core/ByteWriter.h"
#include "core/FileUtil.h"

namespace velmar {

namespace {

constexpr size_t kMaxShortString = 255;
// Twelve bytes come before the path characters.
constexpr size_t kFixedHeader = 4 + 1 + 1 + 2 + 4;  // magic, length byte, code, index, time

// Given to the ByteReader; it throws the same notice as the size check in DecodeSavedGame.
[[noreturn]] void SlotEnded() { throw SlotFileError("The saved game is incomplete"); }

// Twelve bytes, three 32-bit values. The knob centre is written by the caller because the right
// and bottom edges store it at different widths.
void WriteShape(ByteWriter& out, const EdgeShape& s) {
    out.I32(s.KnobWidth);
    out.I32(s.KnobHeight);
    out.I32(s.NeckWidth);
}

EdgeShape ReadShape(ByteReader& in) {
    EdgeShape s;
    s.KnobWidth = in.I32();
    s.KnobHeight = in.I32();
    s.NeckWidth = in.I32();
    return s;
}

}  // namespace

// A 3x3 grid and a 10-character path give 12 + 10 + 33*9 + 400 + 7*9 = 782 bytes. A path longer
// than 255 counts as 255.
size_t SlotFileSize(size_t pathLength, int gridN) {
    const size_t cells = static_cast<size_t>(gridN) * static_cast<size_t>(gridN);
    return kFixedHeader + std::min(pathLength, kMaxShortString) + EdgeCellBytes * cells + JoinTableBytes +
           PieceEntryBytes * cells;
}

std::string SlotFileName(int slot) { return "puzzle" + TwoDigits(slot) + ".sav"; }

std::vector<uint8_t> EncodeSavedGame(const SavedGame& game) {
    // Capped at 255 so that the buffer size agrees with a path whose length fits in one byte.
    const size_t pathLength = std::min(game.PicturePath.size(), kMaxShortString);
    ByteWriter out(SlotFileSize(pathLength, game.GridN()));
    for (char c : SlotFileMagic) out.U8(static_cast<uint8_t>(c));
    out.ShortString(game.PicturePath);
    out.U8(game.GridSizeCode);
    out.I16(game.PictureIndex);
    out.U32(game.PlayTimeMs);
    for (const EdgeRecord& cell : game.Edges) {
        WriteShape(out, cell.RightEdge);
        out.I32(cell.RightEdge.KnobCentre);
        out.U8(cell.RightEdge.Outward);
        // Three zero bytes pad the right edge to 20 bytes; the reader skips them.
        out.Zeros(3);
        WriteShape(out, cell.BottomEdge);
        // Only the low byte of the bottom knob centre is kept, and BottomEdge.Outward is not
        // written at all.
        out.U8(static_cast<uint8_t>(cell.BottomEdge.KnobCentre));
    }
    for (const auto& row : game.JoinFlags)
        for (const JoinFlagSet& f : row) {
            out.U8(f.JoinedRight);
            out.U8(f.JoinedLeft);
            out.U8(f.JoinedAbove);
            out.U8(f.JoinedBelow);
        }
    for (const SavedPiece& p : game.Pieces) {
        out.I16(p.X);
        out.I16(p.Y);
        out.I16(p.Z);
        out.U8(p.Rotation);
    }
    return out.Take();
}

SavedGame DecodeSavedGame(std::span<const uint8_t> bytes) {
    ByteReader in(bytes, SlotEnded);
    SavedGame game;
    in.Skip(SlotFileMagic.size());  // written by every save, never relied on
    const size_t pathLength = in.U8();
    game.PicturePath = in.Chars(pathLength);
    game.GridSizeCode = in.U8();
    game.PictureIndex = in.I16();
    game.PlayTimeMs = in.U32();
    // Codes 1..6 give grids from 3x3 to 8x8 through GridN.
    if (game.GridSizeCode < 1 || game.GridSizeCode > 6) throw SlotFileError("The saved game has an unknown grid size");
    if (game.PictureIndex < 0) throw SlotFileError("The saved game names no picture");
    const int n = game.GridN();
    // The header is read first because the expected size depends on the path length and the grid
    // it holds.
    const size_t expected = SlotFileSize(pathLength, n);
    // Bytes after the last piece belong to whoever wrote them (the game in
    // progress keeps more there); a slot reader does not look at them.
    if (bytes.size() < expected) throw SlotFileError("The saved game is incomplete");

    const size_t cells = static_cast<size_t>(n) * static_cast<size_t>(n);
    game.Edges.resize(cells);
    for (EdgeRecord& cell : game.Edges) {
        cell.RightEdge = ReadShape(in);
        cell.RightEdge.KnobCentre = in.I32();
        cell.RightEdge.Outward = in.U8();
        in.Skip(3);
        cell.BottomEdge = ReadShape(in);
        cell.BottomEdge.KnobCentre = in.U8();
    }
    for (auto& row : game.JoinFlags)
        for (JoinFlagSet& f : row) {
            f.JoinedRight = in.U8();
            f.JoinedLeft = in.U8();
            f.JoinedAbove = in.U8();
            f.JoinedBelow = in.U8();
        }
    game.Pieces.resize(cells);
    for (SavedPiece& p : game.Pieces) {
        p.X = in.I16();
        p.Y = in.I16();
        p.Z = in.I16();
        p.Rotation = in.U8();
        // Checked as each piece is read, so the first bad turn ends decoding with its notice.
        if (p.Rotation > 3) throw SlotFileError("The saved game holds a piece turned more than three times");
    }
    return game;
}

std::vector<uint8_t> ReadSlotFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    // A file that cannot be opened counts as an empty slot. One that fails while being read, or
    // exceeds MaxSlotFileBytes, counts as unreadable.
    switch (ReadFileBytes(path, MaxSlotFileBytes, bytes)) {
    case FileRead::Done:
        return bytes;
    case FileRead::CannotOpen:
        throw SlotFileError("There is no saved game in this slot");
    case FileRead::CannotRead:
    case FileRead::TooLarge:
        break;
    }
    throw SlotFileError("The saved game cannot be read");
}

void WriteSlotFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    try {
        WriteFileAtomically(path, bytes);
    } catch (const InOutError&) {
        throw SlotFileError("The game could not be saved");
    }
}

int32_t ResolveBottomKnobCentre(uint8_t lowByte, int32_t inMemory, int32_t cellWidth, int32_t neckWidth) {
    const int64_t halfNeck = neckWidth / 2;
    const auto inside = [&](int64_t centre) { return centre >= halfNeck && centre <= cellWidth - halfNeck; };
    // Keeps the bits of the in-memory value above the low byte and puts the saved byte in place of
    // its low byte.
    const int64_t combined = (static_cast<int64_t>(inMemory) & ~int64_t{0xFF}) | lowByte;
    if (inside(combined)) return static_cast<int32_t>(combined);
    // Of the values with that low byte on the edge, the one nearest to the
    // combination (the lower one on a tie).
    std::optional<int64_t> nearest;
    // Tries every value with the saved low byte, from lowByte up to the last that fits. With low
    // byte 32, in-memory 600, width 400 and neck 40, the combination 544 is past 380, so 32 and
    // 288 are tried; 288 is nearer to 544 and wins.
    for (int64_t centre = lowByte; centre <= cellWidth - halfNeck; centre += 256)
        if (inside(centre) && (!nearest || std::llabs(centre - combined) < std::llabs(*nearest - combined)))
            nearest = centre;
    // When no value fits, integer division comes first: a width of 400 gives (400 / 3) * 2 = 266.
    return nearest ? static_cast<int32_t>(*nearest) : (cellWidth / 3) * 2;
}

}  // namespace velmar
