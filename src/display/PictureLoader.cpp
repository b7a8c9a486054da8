#include "display/PictureLoader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>

#include "core/FileUtil.h"
#include "display/AreaResample.h"
#include "display/Jpeg.h"
#include "display/Orientation.h"
#include "display/PictureFormats.h"

namespace velmar {

namespace {

PictureSize Sideways(PictureSize size) { return {size.height, size.width}; }

// The header is looked for in the file's first 64 KiB, then its first
// megabyte: EXIF blocks and colour profiles come before the pixels and are
// rarely larger. Only a header longer still has the whole file read.
constexpr size_t kHeaderBytes[] = {64 << 10, 1 << 20};

// An open picture file, closed when it goes.
class PictureFd {
public:
    // Opened without waiting (a pipe with no writer would block a plain
    // open for good) and kept only when it is a regular file.
    explicit PictureFd(const std::string& path) {
        FileRead why = FileRead::Done;
        fd_ = OpenRegularFileForReading(path, &why, &size_);
        if (fd_ < 0)
            throw PictureUnreadable("The picture " + path +
                                    (why == FileRead::CannotRead ? " is not a file" : " cannot be opened"));
        // Decided from the size alone: nothing of a file too large is read.
        if (size_ > MaxPictureFileBytes) {
            ::close(fd_);
            throw PictureUnreadable("The picture " + path + " is too large a file");
        }
    }
    ~PictureFd() { ::close(fd_); }
    PictureFd(const PictureFd&) = delete;
    PictureFd& operator=(const PictureFd&) = delete;

    uint64_t Size() const { return size_; }

    // Up to `count` bytes from the start; fewer only at the file's end.
    std::vector<uint8_t> Read(size_t count) const {
        std::vector<uint8_t> bytes(count);
        size_t got = 0;
        while (got < count) {
            const ssize_t n = ::pread(fd_, bytes.data() + got, count - got, static_cast<off_t>(got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw PictureUnreadable("The picture cannot be read");
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        bytes.resize(got);
        return bytes;
    }

private:
    int fd_ = -1;
    uint64_t size_ = 0;
};

PictureHeader CheckedFileHeader(const PictureFd& file, const std::vector<uint8_t>& start) {
    PictureHeader header;
    try {
        header = ReadPictureHeader(start.data(), start.size());
    } catch (const PictureUnreadable&) {
        // Cut off before its header ended: read again, longer.
        if (start.size() >= file.Size()) throw;
        size_t next = static_cast<size_t>(file.Size());
        for (const size_t bytes : kHeaderBytes)
            if (bytes > start.size() && bytes < next) next = bytes;
        return CheckedFileHeader(file, file.Read(next));
    }
    if (DecodeMemory(header, file.Size()) > PictureDecodeBudget)
        throw PictureUnreadable("The picture needs too much memory to decode");
    return header;
}

// Collects rows into a picture of the target size: copied when the decoded
// size is the target, area-averaged down to it otherwise.
class RowCollector {
public:
    explicit RowCollector(PictureSize target) : target_(target) {}

    void Begin(int width, int height) {
        if (width == target_.width && height == target_.height) {
            picture_.width = width;
            picture_.height = height;
            picture_.pixels.resize(static_cast<size_t>(width) * height);
        } else {
            resampler_.emplace(width, height, target_.width, target_.height);
        }
    }
    void Row(const uint32_t* row) {
        if (resampler_) {
            resampler_->PushRow(row);
            return;
        }
        std::memcpy(picture_.pixels.data() + static_cast<size_t>(next_++) * picture_.width, row,
                    static_cast<size_t>(picture_.width) * sizeof(uint32_t));
    }
    PictureData Take() { return resampler_ ? resampler_->Take() : std::move(picture_); }

private:
    PictureSize target_;
    PictureData picture_;
    std::optional<AreaResampler> resampler_;
    int next_ = 0;
};

// Decodes the stored picture into `target` (stored orientation), at
// `eighths`/8 of its size first where its format can.
PictureData DecodeStored(const uint8_t* data, size_t size, const PictureHeader& header, PictureSize target,
                         int eighths) {
    RowCollector collector(target);
    auto begin = [&collector](int w, int h) { collector.Begin(w, h); };
    auto row = [&collector](const uint32_t* pixels) { collector.Row(pixels); };
    try {
        FormatInfo(header.format).decodeRows(data, size, eighths, PictureBackdropRgb, begin, row);
    } catch (const std::invalid_argument& error) {
        // The decoder's size disagreeing with its header's.
        throw PictureUnreadable(error.what());
    } catch (const std::logic_error& error) {
        throw PictureUnreadable(error.what());
    } catch (const std::runtime_error& error) {
        throw PictureUnreadable(error.what());
    }
    return collector.Take();
}

// The smallest eighths at which the stored size still covers target.
int SmallestEighths(PictureSize stored, PictureSize target) {
    for (int eighths = 1; eighths < 8; ++eighths)
        if (JpegScaledSide(stored.width, eighths) >= target.width &&
            JpegScaledSide(stored.height, eighths) >= target.height)
            return eighths;
    return 8;
}

PictureData DecodeUprightInto(const uint8_t* data, size_t size, const PictureHeader& header, PictureSize upright) {
    const bool sideways = header.orientation >= 5;
    const PictureSize target = sideways ? Sideways(upright) : upright;
    const int eighths = FormatInfo(header.format).decodesAtEighths ? SmallestEighths(header.stored, target) : 8;
    return ApplyOrientation(DecodeStored(data, size, header, target, eighths), header.orientation);
}

}  // namespace

PictureSize FitWithin(PictureSize size, int maxWidth, int maxHeight) {
    if (size.width <= maxWidth && size.height <= maxHeight) return size;
    const int64_t w = size.width, h = size.height;
    // Wider than the box's proportions: the width fills it.
    if (w * maxHeight >= h * maxWidth)
        return {maxWidth, static_cast<int>(std::max<int64_t>(1, (h * maxWidth * 2 + w) / (2 * w)))};
    return {static_cast<int>(std::max<int64_t>(1, (w * maxHeight * 2 + h) / (2 * h))), maxHeight};
}

PictureSize PictureHeader::Upright() const { return orientation >= 5 ? Sideways(stored) : stored; }

PictureHeader ReadPictureHeader(const uint8_t* data, size_t size) {
    PictureHeader header;
    try {
        const PictureFormatInfo* format = FormatOfBytes(data, size);
        if (format == nullptr) throw PictureUnreadable("The picture is not a " + PictureFormatNames() + " file");
        const StoredPictureHeader stored = format->readHeader(data, size);
        header.format = format->format;
        header.stored = {stored.width, stored.height};
        header.orientation = stored.orientation;
        header.wholePictureBytes = stored.wholePictureBytes;
    } catch (const PictureUnreadable&) {
        throw;
    } catch (const std::runtime_error& error) {
        throw PictureUnreadable(error.what());
    }
    const int w = header.stored.width, h = header.stored.height;
    if (w <= 0 || h <= 0) throw PictureUnreadable("The picture is empty");
    if (w > MaxPictureSide || h > MaxPictureSide ||
        static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > MaxPicturePixels)
        throw PictureUnreadable("The picture is too large (" + std::to_string(w) + "x" + std::to_string(h) + ")");
    if (DecodeMemory(header, size) > PictureDecodeBudget)
        throw PictureUnreadable("The picture needs too much memory to decode");
    return header;
}

uint64_t DecodeMemory(const PictureHeader& header, uint64_t fileBytes) {
    // The fitted picture and the resampler's rows stay within a few board
    // pictures' worth.
    constexpr uint64_t kFitted = uint64_t{4} * BoardPictureWidth * BoardPictureHeight * 2;
    return fileBytes + header.wholePictureBytes + kFitted;
}

PictureFileInfo ReadPictureFileHeader(const std::string& path) {
    const PictureFd file(path);
    const std::vector<uint8_t> start = file.Read(kHeaderBytes[0]);
    return PictureFileInfo{CheckedFileHeader(file, start), file.Size()};
}

std::vector<uint8_t> ReadPictureFile(const std::string& path) {
    const PictureFd file(path);
    // One byte beyond the size it had: a file that grew since is refused
    // rather than read without end.
    std::vector<uint8_t> bytes = file.Read(static_cast<size_t>(file.Size()) + 1);
    if (bytes.size() > file.Size()) throw PictureUnreadable("The picture " + path + " changed while it was read");
    CheckedFileHeader(file, bytes);
    return bytes;
}

PictureData DecodeFittedPicture(const uint8_t* data, size_t size, int maxWidth, int maxHeight) {
    const PictureHeader header = ReadPictureHeader(data, size);
    return DecodeUprightInto(data, size, header, FitWithin(header.Upright(), maxWidth, maxHeight));
}

uint64_t DecodeAtSizeMemory(const PictureHeader& header, uint64_t fileBytes, PictureSize upright) {
    // The result and the resampler's rows beside it; an enlarged picture's
    // whole decode is smaller than the result.
    const uint64_t result = static_cast<uint64_t>(std::max(upright.width, 0)) *
                            static_cast<uint64_t>(std::max(upright.height, 0)) * sizeof(uint32_t);
    return fileBytes + header.wholePictureBytes + 2 * result;
}

PictureData DecodePictureAtSize(const uint8_t* data, size_t size, PictureSize upright) {
    const PictureHeader header = ReadPictureHeader(data, size);
    if (upright.width <= 0 || upright.height <= 0 || upright.width > MaxPictureSide || upright.height > MaxPictureSide)
        throw PictureUnreadable("A picture cannot be decoded at that size");
    if (DecodeAtSizeMemory(header, size, upright) > PictureDecodeBudget)
        throw PictureUnreadable("The picture needs too much memory to decode");
    const PictureSize whole = header.Upright();
    if (upright.width <= whole.width && upright.height <= whole.height)
        return DecodeUprightInto(data, size, header, upright);
    return ResamplePicture(DecodeUprightInto(data, size, header, whole), upright.width, upright.height);
}

PictureData LoadBoardPicture(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadPictureFile(path);
    return DecodeFittedPicture(bytes.data(), bytes.size(), BoardPictureWidth, BoardPictureHeight);
}

PictureData DecodeThumbnailSource(const uint8_t* data, size_t size, int boxWidth, int boxHeight) {
    const PictureHeader header = ReadPictureHeader(data, size);
    const PictureSize upright = header.Upright();
    const bool fitsBoard = upright.width <= BoardPictureWidth && upright.height <= BoardPictureHeight;
    if (FormatInfo(header.format).decodesAtEighths && fitsBoard) {
        const PictureSize quarter{JpegScaledSide(header.stored.width, 2), JpegScaledSide(header.stored.height, 2)};
        return ApplyOrientation(DecodeStored(data, size, header, quarter, 2), header.orientation);
    }
    return DecodeUprightInto(data, size, header, FitWithin(upright, boxWidth, boxHeight));
}

}  // namespace velmar
