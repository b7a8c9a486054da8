// The bytes of the game in progress kept on leaving, resume.sav: an unchanged
// slot file (puzzle<NN>.sav layout) followed by a block that only this reader
// knows, holding what a slot file leaves out:
//
//   "VLRS", version (1 byte, 1)
//   picture path, full length: length (2 bytes), then its bytes
//   background tile (1 byte, 1..4), stage track (1 byte), TopZ (4 bytes)
//   per piece, in the slot part's order: X and Y (8-byte doubles), Z (4 bytes)
//   per cell, row by row: BottomEdge.KnobCentre (4 bytes), BottomEdge.Outward
//     (1 byte), the inset the piece was drawn with (1 byte)
//   CRC-32 of every byte before it (4 bytes)
//
// All little-endian. A slot reader sees the slot part and ignores the rest.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "records/SlotFile.h"

namespace velmar {

constexpr const char* ResumeFileName = "resume.sav";
constexpr const char* DamagedResumeSuffix = ".damaged";

struct ResumePiece {
    double X = 0;
    double Y = 0;
    int32_t Z = 0;
};

struct ResumeCell {
    int32_t BottomKnobCentre = 0;
    uint8_t BottomOutward = 0;
    uint8_t Inset = 0;
};

struct ResumedGame {
    SavedGame Slot;           // its PicturePath cut to 255 bytes, as slots keep it
    std::string PicturePath;  // the whole path
    uint8_t BackgroundTile = 1;
    uint8_t StageTrack = 2;
    int32_t TopZ = 0;
    std::vector<ResumePiece> Pieces;  // GridN x GridN, creation order
    std::vector<ResumeCell> Cells;    // GridN x GridN, row by row
};

std::vector<uint8_t> EncodeResumedGame(const ResumedGame& game);
// Reads and checks the whole file: the slot part as a slot reader does, then
// the block, which must fit the slot part exactly (its length, its check
// sum, each piece where the slot part puts it). Throws SlotFileError.
// Heights beyond any game played (TopZ or a piece's Z past 2^30 either way)
// are stacked again, in the same order, so that raising a piece never
// counts past the largest int32_t.
ResumedGame DecodeResumedGame(std::span<const uint8_t> bytes);

// Where in the file the play time lies, so that two versions of one game can
// be compared apart from the time that passed between them.
size_t ResumePlayTimeOffset(std::span<const uint8_t> bytes);

}  // namespace velmar
