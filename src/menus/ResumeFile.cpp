/*
 * Writes and reads a game in progress: the saved-game slot bytes first, then a block holding a
 * magic tag and version, the full picture path, the background tile, the stage track and the top
 * Z, then exact coordinates for each piece and knob data for each cell. A CRC-32 over everything
 * before it closes the file. Decoding parses the slot part, finds the block where the slot's
 * computed size ends, and demands an exact length and a matching checksum. It then cross-checks
 * the block against the slot and throws SlotFileError with a message for the player on any
 * mismatch.
 */
#include "menus/ResumeFile.h"

#include <zlib.h>

#include <bit>
#include <cmath>

namespace velmar {

namespace {

constexpr char kMagic[4] = {'V', 'L', 'R', 'S'};
constexpr uint8_t kVersion = 1;
// Each piece takes X and Y as 8-byte doubles plus a 4-byte Z; each cell takes a 4-byte knob centre
// and two single bytes. For 100 cells that is 2000 + 600 = 2600 bytes.
constexpr size_t kPieceBytes = 8 + 8 + 4;
constexpr size_t kCellBytes = 4 + 1 + 1;
// Far beyond any board, yet small enough for every later sum to stay exact.
constexpr double kMaxCoordinate = 1e6;

// Least significant byte first: 0x1234 with 2 bytes gives 0x34, then 0x12.
void Put(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

class BlockReader {
public:
    BlockReader(std::span<const uint8_t> bytes, size_t pos) : bytes_(bytes), pos_(pos) {}
    uint64_t Get(int n) {
        // Compares n with the bytes left after pos_, and throws the "incomplete" error if fewer
        // remain.
        if (bytes_.size() - pos_ < static_cast<size_t>(n)) throw SlotFileError("The game in progress is incomplete");
        uint64_t v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(bytes_[pos_ + static_cast<size_t>(i)]) << (8 * i);
        pos_ += static_cast<size_t>(n);
        return v;
    }
    double Coordinate() {
        const double v = std::bit_cast<double>(Get(8));
        // Rejects NaN, infinities and anything beyond 1e6 from the centre.
        if (!std::isfinite(v) || std::fabs(v) > kMaxCoordinate)
            throw SlotFileError("The game in progress holds a piece off the board");
        return v;
    }
    std::string Text(size_t n) {
        if (bytes_.size() - pos_ < n) throw SlotFileError("The game in progress is incomplete");
        std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
        pos_ += n;
        return s;
    }
    size_t Pos() const { return pos_; }

private:
    std::span<const uint8_t> bytes_;
    size_t pos_;
};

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

}  // namespace

std::vector<uint8_t> EncodeResumedGame(const ResumedGame& game) {
    std::vector<uint8_t> out = EncodeSavedGame(game.Slot);
    out.insert(out.end(), std::begin(kMagic), std::end(kMagic));
    out.push_back(kVersion);
    // The length field is 2 bytes, so any path longer than 65535 characters is cut to that length
    // in the file.
    const size_t pathLength = std::min<size_t>(game.PicturePath.size(), 0xFFFF);
    Put(out, pathLength, 2);
    out.insert(out.end(), game.PicturePath.begin(), game.PicturePath.begin() + static_cast<long>(pathLength));
    out.push_back(game.BackgroundTile);
    out.push_back(game.StageTrack);
    Put(out, static_cast<uint32_t>(game.TopZ), 4);
    for (const ResumePiece& p : game.Pieces) {
        Put(out, std::bit_cast<uint64_t>(p.X), 8);
        Put(out, std::bit_cast<uint64_t>(p.Y), 8);
        Put(out, static_cast<uint32_t>(p.Z), 4);
    }
    for (const ResumeCell& c : game.Cells) {
        Put(out, static_cast<uint32_t>(c.BottomKnobCentre), 4);
        out.push_back(c.BottomOutward);
        out.push_back(c.Inset);
    }
    Put(out, Checksum(out), 4);
    return out;
}

ResumedGame DecodeResumedGame(std::span<const uint8_t> bytes) {
    ResumedGame game;
    game.Slot = DecodeSavedGame(bytes);
    const size_t blockStart = SlotPartSize(game.Slot);
    BlockReader in(bytes, blockStart);
    if (in.Text(4) != std::string(kMagic, 4) || in.Get(1) != kVersion)
        throw SlotFileError("The game in progress was kept by another version of the game");
    const size_t pathLength = in.Get(2);
    game.PicturePath = in.Text(pathLength);
    const size_t cells = game.Slot.Pieces.size();
    // The path position, plus tile, track and top Z (6 bytes), plus 26 bytes per cell, plus the
    // 4-byte checksum. For a path ending at 300 and 100 cells: 300 + 6 + 2600 + 4 = 2910.
    const size_t expected = in.Pos() + 1 + 1 + 4 + cells * (kPieceBytes + kCellBytes) + 4;
    if (bytes.size() < expected) throw SlotFileError("The game in progress is incomplete");
    if (bytes.size() > expected) throw SlotFileError("The game in progress does not match its grid size");
    const size_t sumAt = bytes.size() - 4;
    // A separate reader fetches the stored sum, so `in` keeps its place after the path.
    const uint32_t stored = static_cast<uint32_t>(BlockReader(bytes, sumAt).Get(4));
    if (stored != Checksum(bytes.first(sumAt))) throw SlotFileError("The game in progress is damaged");

    // The slot part's path must equal the first 255 characters of the block's path.
    if (game.PicturePath.substr(0, 255) != game.Slot.PicturePath)
        throw SlotFileError("The game in progress names two pictures");
    game.BackgroundTile = static_cast<uint8_t>(in.Get(1));
    game.StageTrack = static_cast<uint8_t>(in.Get(1));
    game.TopZ = static_cast<int32_t>(in.Get(4));
    if (game.BackgroundTile < 1 || game.BackgroundTile > 4) throw SlotFileError("The game in progress is damaged");
    game.Pieces.resize(cells);
    for (size_t i = 0; i < cells; ++i) {
        ResumePiece& p = game.Pieces[i];
        p.X = in.Coordinate();
        p.Y = in.Coordinate();
        p.Z = static_cast<int32_t>(in.Get(4));
        // The slot part holds the same piece, truncated: both must agree.
        const SavedPiece& s = game.Slot.Pieces[i];
        // Truncation runs toward zero: X 12.7 must match 12, and -3.9 must match -3, both after
        // the cast to int16.
        if (static_cast<int16_t>(static_cast<int32_t>(std::trunc(p.X))) != s.X ||
            static_cast<int16_t>(static_cast<int32_t>(std::trunc(p.Y))) != s.Y ||
            static_cast<int16_t>(p.Z) != s.Z)
            throw SlotFileError("The game in progress does not match its saved pieces");
    }
    game.Cells.resize(cells);
    for (size_t i = 0; i < cells; ++i) {
        ResumeCell& c = game.Cells[i];
        c.BottomKnobCentre = static_cast<int32_t>(in.Get(4));
        c.BottomOutward = static_cast<uint8_t>(in.Get(1));
        c.Inset = static_cast<uint8_t>(in.Get(1));
        // BottomOutward must be 0 or 1. The knob centre is compared only on its low byte, and
        // Inset is not checked.
        if (c.BottomOutward > 1 || static_cast<uint8_t>(c.BottomKnobCentre) !=
                                       static_cast<uint8_t>(game.Slot.Edges[i].BottomEdge.KnobCentre))
            throw SlotFileError("The game in progress does not match its saved knobs");
    }
    return game;
}

size_t ResumePlayTimeOffset(std::span<const uint8_t> bytes) {
    // magic, the path's length byte and the path, the grid code, the index
    if (bytes.size() < 5) return 0;
    // bytes[4] is read as the path length. With a path of 10 characters the offset is 4 + 1 + 10 +
    // 1 + 2 = 18. Fewer than 5 bytes gives 0.
    return 4 + 1 + bytes[4] + 1 + 2;
}

}  // namespace velmar
