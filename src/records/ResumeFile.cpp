#include "records/ResumeFile.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/ByteReader.h"
#include "core/ByteWriter.h"

namespace velmar {

namespace {

constexpr char kMagic[4] = {'V', 'L', 'R', 'S'};
constexpr uint8_t kVersion = 1;
constexpr size_t kPieceBytes = 8 + 8 + 4;
constexpr size_t kCellBytes = 4 + 1 + 1;
// Far beyond any board, yet small enough for every later sum to stay exact.
constexpr double kMaxCoordinate = 1e6;

[[noreturn]] void ResumeEnded() { throw SlotFileError("The game in progress is incomplete"); }

// A piece's coordinate, as kept; refused when no board holds it.
double ReadCoordinate(ByteReader& in) {
    const double v = std::bit_cast<double>(in.U64());
    if (!std::isfinite(v) || std::fabs(v) > kMaxCoordinate)
        throw SlotFileError("The game in progress holds a piece off the board");
    return v;
}

uint32_t Checksum(std::span<const uint8_t> bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes lengths as uInt: feed it in pieces that fit.
    size_t done = 0;
    while (done < bytes.size()) {
        const size_t n = std::min<size_t>(bytes.size() - done, 1u << 30);
        crc = crc32(crc, bytes.data() + done, static_cast<uInt>(n));
        done += n;
    }
    return static_cast<uint32_t>(crc);
}

size_t SlotPartSize(const SavedGame& slot) { return SlotFileSize(slot.PicturePath.size(), slot.GridN()); }

// Every pick-up raises a piece one above the highest: no game played comes
// near this, and below it every later pick-up can still count up.
constexpr int32_t kMaxKeptZ = 1 << 30;

bool ZInRange(int32_t z) { return z >= -kMaxKeptZ && z <= kMaxKeptZ; }

// A file whose heights lie beyond any game played is stacked again: the
// pieces keep their order, numbered from 1 (pieces level before stay level),
// and TopZ becomes the highest of them.
void Restack(ResumedGame& game) {
    const bool piecesInRange =
        std::all_of(game.Pieces.begin(), game.Pieces.end(), [](const ResumePiece& p) { return ZInRange(p.Z); });
    if (piecesInRange) {
        if (!ZInRange(game.TopZ)) {
            game.TopZ = 0;
            for (const ResumePiece& p : game.Pieces) game.TopZ = std::max(game.TopZ, p.Z);
        }
        return;
    }
    std::vector<int32_t> heights;
    for (const ResumePiece& p : game.Pieces) heights.push_back(p.Z);
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    for (size_t i = 0; i < game.Pieces.size(); ++i) {
        const auto rank = std::lower_bound(heights.begin(), heights.end(), game.Pieces[i].Z) - heights.begin();
        game.Pieces[i].Z = static_cast<int32_t>(rank) + 1;
        game.Slot.Pieces[i].Z = static_cast<int16_t>(game.Pieces[i].Z);
    }
    game.TopZ = static_cast<int32_t>(heights.size());
}

}  // namespace

std::vector<uint8_t> EncodeResumedGame(const ResumedGame& game) {
    ByteWriter out;
    const std::vector<uint8_t> slot = EncodeSavedGame(game.Slot);
    out.Bytes(slot.data(), slot.size());
    out.Bytes(kMagic, sizeof kMagic);
    out.U8(kVersion);
    const size_t pathLength = std::min<size_t>(game.PicturePath.size(), 0xFFFF);
    out.U16(static_cast<uint16_t>(pathLength));
    out.Bytes(game.PicturePath.data(), pathLength);
    out.U8(game.BackgroundTile);
    out.U8(game.StageTrack);
    out.I32(game.TopZ);
    for (const ResumePiece& p : game.Pieces) {
        out.U64(std::bit_cast<uint64_t>(p.X));
        out.U64(std::bit_cast<uint64_t>(p.Y));
        out.I32(p.Z);
    }
    for (const ResumeCell& c : game.Cells) {
        out.I32(c.BottomKnobCentre);
        out.U8(c.BottomOutward);
        out.U8(c.Inset);
    }
    out.U32(Checksum(out.View()));
    return out.Take();
}

ResumedGame DecodeResumedGame(std::span<const uint8_t> bytes) {
    ResumedGame game;
    game.Slot = DecodeSavedGame(bytes);
    const size_t blockStart = SlotPartSize(game.Slot);
    ByteReader in(bytes, ResumeEnded, blockStart);
    if (in.Chars(4) != std::string(kMagic, 4) || in.U8() != kVersion)
        throw SlotFileError("The game in progress was kept by another version of the game");
    const size_t pathLength = in.U16();
    game.PicturePath = in.Chars(pathLength);
    const size_t cells = game.Slot.Pieces.size();
    const size_t expected = in.Position() + 1 + 1 + 4 + cells * (kPieceBytes + kCellBytes) + 4;
    if (bytes.size() < expected) throw SlotFileError("The game in progress is incomplete");
    if (bytes.size() > expected) throw SlotFileError("The game in progress does not match its grid size");
    const size_t sumAt = bytes.size() - 4;
    const uint32_t stored = ByteReader::LoadU32(bytes.data() + sumAt);
    if (stored != Checksum(bytes.first(sumAt))) throw SlotFileError("The game in progress is damaged");

    if (game.PicturePath.substr(0, 255) != game.Slot.PicturePath)
        throw SlotFileError("The game in progress names two pictures");
    game.BackgroundTile = in.U8();
    game.StageTrack = in.U8();
    game.TopZ = in.I32();
    if (game.BackgroundTile < 1 || game.BackgroundTile > 4) throw SlotFileError("The game in progress is damaged");
    game.Pieces.resize(cells);
    for (size_t i = 0; i < cells; ++i) {
        ResumePiece& p = game.Pieces[i];
        p.X = ReadCoordinate(in);
        p.Y = ReadCoordinate(in);
        p.Z = in.I32();
        // The slot part holds the same piece, truncated: both must agree.
        const SavedPiece& s = game.Slot.Pieces[i];
        if (static_cast<int16_t>(static_cast<int32_t>(std::trunc(p.X))) != s.X ||
            static_cast<int16_t>(static_cast<int32_t>(std::trunc(p.Y))) != s.Y || static_cast<int16_t>(p.Z) != s.Z)
            throw SlotFileError("The game in progress does not match its saved pieces");
    }
    game.Cells.resize(cells);
    for (size_t i = 0; i < cells; ++i) {
        ResumeCell& c = game.Cells[i];
        c.BottomKnobCentre = in.I32();
        c.BottomOutward = in.U8();
        c.Inset = in.U8();
        if (c.BottomOutward > 1 ||
            static_cast<uint8_t>(c.BottomKnobCentre) != static_cast<uint8_t>(game.Slot.Edges[i].BottomEdge.KnobCentre))
            throw SlotFileError("The game in progress does not match its saved knobs");
    }
    Restack(game);
    return game;
}

size_t ResumePlayTimeOffset(std::span<const uint8_t> bytes) {
    // magic, the path's length byte and the path, the grid code, the index
    if (bytes.size() < 5) return 0;
    return 4 + 1 + bytes[4] + 1 + 2;
}

}  // namespace velmar
