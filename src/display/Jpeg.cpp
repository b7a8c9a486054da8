#include "display/Jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "display/ColourProfile.h"
#include "display/Orientation.h"
#include "display/PictureBudget.h"

namespace velmar {

namespace {

// libjpeg reports fatal errors by calling error_exit, which must not return.
// It jumps back to the setjmp of the step that called the library. Every
// step below holds only plain C data between its setjmp and its library
// calls, so no C++ object is ever skipped by the jump.
struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool damaged;  // a warning that the data is cut short or corrupt
};

extern "C" void JpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

// Warnings are silent; those that mean damaged data are remembered.
extern "C" void JpegEmitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_NOT_SEQUENTIAL:
        if (!err->damaged) (*cinfo->err->format_message)(cinfo, err->message);
        err->damaged = true;
        break;
    default:
        break;
    }
    ++cinfo->err->num_warnings;
}

struct Decoder {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    bool created = false;
    bool cmyk = false;
};

// The library writes RGB pictures straight into the 0x00RRGGBB words (the
// fourth byte comes out as 0xFF and is cleared row by row), saving a copy.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr J_COLOR_SPACE kWordOrder = JCS_EXT_XRGB;
#else
constexpr J_COLOR_SPACE kWordOrder = JCS_EXT_BGRX;
#endif

// Each step answers false after a library error; the message is in err.
bool StepReadHeader(Decoder& d, const uint8_t* data, size_t size, bool keepExif, bool keepProfile) {
    if (setjmp(d.err.jump)) return false;
    jpeg_create_decompress(&d.cinfo);
    d.created = true;
    // Beyond the budget the library stops with an error rather than
    // allocating (it has no backing store to fall back on).
    d.cinfo.mem->max_memory_to_use = static_cast<long>(PictureDecodeBudget);
    jpeg_mem_src(&d.cinfo, data, static_cast<unsigned long>(size));
    if (keepExif) jpeg_save_markers(&d.cinfo, JPEG_APP0 + 1, 0xFFFF);
    if (keepProfile) jpeg_save_markers(&d.cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&d.cinfo, TRUE);
    d.cmyk = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
    return true;
}

// The bytes of the coefficients the library keeps for the whole picture
// when it comes in several scans (progressive, or one scan a component),
// 0 for a single-scan file decoded as it streams in.
bool StepWholePictureBytes(Decoder& d, uint64_t& bytes) {
    if (setjmp(d.err.jump)) return false;
    bytes = 0;
    if (!jpeg_has_multiple_scans(&d.cinfo)) return true;
    for (int c = 0; c < d.cinfo.num_components; ++c) {
        const jpeg_component_info& comp = d.cinfo.comp_info[c];
        const uint64_t h = static_cast<uint64_t>(comp.h_samp_factor), v = static_cast<uint64_t>(comp.v_samp_factor);
        const uint64_t across = (comp.width_in_blocks + h - 1) / h * h, down = (comp.height_in_blocks + v - 1) / v * v;
        bytes += across * down * sizeof(JBLOCK);
    }
    return true;
}

// The embedded colour profile, when there is one (malloc'ed by the library).
bool StepReadProfile(Decoder& d, JOCTET** profile, unsigned int* size) {
    if (setjmp(d.err.jump)) return false;
    if (!jpeg_read_icc_profile(&d.cinfo, profile, size)) *profile = nullptr;
    return true;
}

bool StepStart(Decoder& d, unsigned scaleNum, unsigned scaleDenom) {
    if (setjmp(d.err.jump)) return false;
    d.cinfo.out_color_space = d.cmyk ? JCS_CMYK : kWordOrder;
    d.cinfo.scale_num = scaleNum;
    d.cinfo.scale_denom = scaleDenom;
    jpeg_start_decompress(&d.cinfo);
    return true;
}

// One row into `row` (output_width words, or 4 bytes a pixel for CMYK).
bool StepReadRow(Decoder& d, uint8_t* row) {
    if (setjmp(d.err.jump)) return false;
    JSAMPROW rows[1] = {row};
    while (jpeg_read_scanlines(&d.cinfo, rows, 1) == 0) {}
    return true;
}

bool StepFinish(Decoder& d) {
    if (setjmp(d.err.jump)) return false;
    jpeg_finish_decompress(&d.cinfo);
    return true;
}

void Destroy(Decoder& d) {
    if (d.created) jpeg_destroy_decompress(&d.cinfo);
    d.created = false;
}

// Owns the decoder; any failure becomes a runtime_error carrying the
// library's message.
class JpegReader {
public:
    JpegReader(const uint8_t* data, size_t size, bool keepExif, bool keepProfile) {
        if (data == nullptr || size == 0) throw std::runtime_error("JPEG error: empty data");
        d_.cinfo.err = jpeg_std_error(&d_.err.pub);
        d_.err.pub.error_exit = JpegErrorExit;
        d_.err.pub.emit_message = JpegEmitMessage;
        d_.err.message[0] = '\0';
        d_.err.damaged = false;
        // A constructor that throws runs no destructor: the decoder is
        // destroyed here.
        if (!StepReadHeader(d_, data, size, keepExif, keepProfile)) {
            const std::string message = std::string("JPEG error: ") + d_.err.message;
            Destroy(d_);
            throw std::runtime_error(message);
        }
    }
    ~JpegReader() { Destroy(d_); }
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    Decoder& D() { return d_; }
    uint64_t WholePictureBytes() {
        uint64_t bytes = 0;
        Check(StepWholePictureBytes(d_, bytes));
        return bytes;
    }

    // The converter to sRGB of the picture's embedded profile, if any.
    std::unique_ptr<SrgbConverter> Converter() {
        JOCTET* profile = nullptr;
        unsigned int length = 0;
        Check(StepReadProfile(d_, &profile, &length));
        if (profile == nullptr) return nullptr;
        std::unique_ptr<SrgbConverter> converter =
            SrgbConverter::FromIcc(profile, length, d_.cmyk ? ProfiledPixels::AdobeCmyk : ProfiledPixels::Words);
        std::free(profile);
        return converter;
    }

    void Check(bool ok) {
        if (!ok) throw std::runtime_error(std::string("JPEG error: ") + d_.err.message);
    }
    void CheckNotDamaged() {
        if (d_.err.damaged) throw std::runtime_error(std::string("JPEG damaged: ") + d_.err.message);
    }

    // Starts decompressing at num/denom, refusing sizes its data could not
    // honestly describe before any pixel memory is taken.
    void Start(unsigned num, unsigned denom, size_t size) {
        // The coefficients of a picture in several scans are allocated at
        // the start: a picture whose file and coefficients together exceed
        // the budget is refused before.
        if (static_cast<uint64_t>(size) + WholePictureBytes() > PictureDecodeBudget)
            throw std::runtime_error("JPEG error: the picture needs too much memory to decode");
        Check(StepStart(d_, num, denom));
        const unsigned width = d_.cinfo.output_width, height = d_.cinfo.output_height;
        const int components = d_.cinfo.output_components;
        // A JPEG of a few bytes cannot honestly claim a gigapixel picture.
        const uint64_t stored = static_cast<uint64_t>(d_.cinfo.image_width) * d_.cinfo.image_height;
        const uint64_t limit = static_cast<uint64_t>(size) * 4096 + (1u << 20);
        if (width == 0 || height == 0 || (components != 3 && components != 4) || stored > limit ||
            static_cast<uint64_t>(width) * height > (uint64_t{1} << 28))
            throw std::runtime_error("JPEG error: unsupported picture size or format");
    }

    // Reads the next row into `words` (output_width of them), converting
    // CMYK through `scratch`.
    void ReadRow(uint32_t* words, std::vector<uint8_t>& scratch, const SrgbConverter* converter = nullptr) {
        const size_t width = d_.cinfo.output_width;
        if (!d_.cmyk) {
            Check(StepReadRow(d_, reinterpret_cast<uint8_t*>(words)));
            if (converter) converter->Convert(words, words, width);
            for (size_t i = 0; i < width; ++i) words[i] &= 0x00FFFFFFu;
            return;
        }
        scratch.resize(width * 4);
        Check(StepReadRow(d_, scratch.data()));
        if (converter) {
            converter->Convert(scratch.data(), words, width);
            for (size_t i = 0; i < width; ++i) words[i] &= 0x00FFFFFFu;
            return;
        }
        for (size_t i = 0; i < width; ++i) {
            const uint8_t* p = scratch.data() + i * 4;
            // Adobe writes CMYK inverted: the stored values are 255 - ink.
            const uint32_t k = p[3];
            const uint32_t r = p[0] * k / 255, g = p[1] * k / 255, b = p[2] * k / 255;
            words[i] = (r << 16) | (g << 8) | b;
        }
    }

private:
    Decoder d_{};
};

}  // namespace

PictureData DecodeJpegScaled(const uint8_t* data, size_t size, int denominator) {
    if (denominator != 1 && denominator != 2 && denominator != 4 && denominator != 8)
        throw std::invalid_argument("JPEG scale must be 1/1, 1/2, 1/4 or 1/8");
    JpegReader reader(data, size, false, false);
    reader.Start(1, static_cast<unsigned>(denominator), size);
    Decoder& d = reader.D();
    PictureData pic;
    pic.width = static_cast<int>(d.cinfo.output_width);
    pic.height = static_cast<int>(d.cinfo.output_height);
    pic.pixels.resize(static_cast<size_t>(pic.width) * pic.height);
    std::vector<uint8_t> scratch;
    for (int y = 0; y < pic.height; ++y)
        reader.ReadRow(pic.pixels.data() + static_cast<size_t>(y) * pic.width, scratch);
    reader.Check(StepFinish(d));
    return pic;
}

PictureData DecodeJpeg(const uint8_t* data, size_t size) { return DecodeJpegScaled(data, size, 1); }

JpegHeader ReadJpegHeader(const uint8_t* data, size_t size) {
    JpegReader reader(data, size, true, false);
    Decoder& d = reader.D();
    JpegHeader header;
    header.width = static_cast<int>(d.cinfo.image_width);
    header.height = static_cast<int>(d.cinfo.image_height);
    header.wholePictureBytes = reader.WholePictureBytes();
    for (jpeg_saved_marker_ptr m = d.cinfo.marker_list; m != nullptr; m = m->next) {
        if (m->marker != JPEG_APP0 + 1 || m->data_length < 6 ||
            std::string(reinterpret_cast<const char*>(m->data), 4) != "Exif")
            continue;
        header.orientation = ExifOrientation(m->data, m->data_length);
        break;
    }
    return header;
}

int JpegScaledSide(int side, int eighths) {
    // The library's rounding: up.
    return static_cast<int>((static_cast<int64_t>(side) * eighths + 7) / 8);
}

void DecodeJpegRows(const uint8_t* data, size_t size, int eighths, const std::function<void(int, int)>& begin,
                    const std::function<void(const uint32_t*)>& row) {
    if (eighths < 1 || eighths > 8) throw std::invalid_argument("JPEG scale must be 1/8 to 8/8");
    JpegReader reader(data, size, false, true);
    const std::unique_ptr<SrgbConverter> converter = reader.Converter();
    reader.Start(static_cast<unsigned>(eighths), 8, size);
    Decoder& d = reader.D();
    const int width = static_cast<int>(d.cinfo.output_width), height = static_cast<int>(d.cinfo.output_height);
    begin(width, height);
    std::vector<uint32_t> words(static_cast<size_t>(width));
    std::vector<uint8_t> scratch;
    for (int y = 0; y < height; ++y) {
        reader.ReadRow(words.data(), scratch, converter.get());
        row(words.data());
    }
    reader.Check(StepFinish(d));
    reader.CheckNotDamaged();
}

}  // namespace velmar
