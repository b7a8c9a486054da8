#include "display/Png.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/FileUtil.h"
#include "display/ColourProfile.h"
#include "display/PictureBudget.h"

namespace velmar {

// libpng's simplified interface keeps its error jumps inside the library.

PictureData ReadPng(const std::string& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw std::runtime_error("Cannot read PNG " + path + ": " + image.message);
    image.format = PNG_FORMAT_BGRA;
    if (image.width == 0 || image.height == 0 || image.width > 32768 || image.height > 32768) {
        png_image_free(&image);
        throw std::runtime_error("Cannot read PNG " + path + ": unsupported size");
    }
    PictureData pic;
    pic.width = static_cast<int>(image.width);
    pic.height = static_cast<int>(image.height);
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr))
        throw std::runtime_error("Cannot read PNG " + path + ": " + image.message);
    pic.pixels.resize(static_cast<size_t>(pic.width) * pic.height);
    for (size_t i = 0; i < pic.pixels.size(); ++i) {
        const uint8_t* p = bytes.data() + 4 * i;  // B, G, R, A; alpha is dropped
        pic.pixels[i] = (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
    }
    return pic;
}

void WritePng(const std::string& path, const PictureData& picture) {
    // Shots and contact sheets use the thumbnail cache's encoder, and reach
    // the disk whole or not at all.
    try {
        WriteFileAtomically(path, EncodePng(picture, {}));
    } catch (const std::exception& error) {
        throw std::runtime_error("Cannot write PNG " + path + ": " + error.what());
    }
}

}  // namespace velmar

// ---- The full interface: rows one at a time, text chunks ---------------
//
// libpng reports errors by calling the error function, which must not
// return: it jumps back to the setjmp of the step that called the library.
// As for JPEG, each step holds only plain C data between its setjmp and its
// library calls.

namespace velmar {

namespace {

struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t position;
};

struct PngErrorText {
    char message[256];
};

extern "C" void PngFail(png_structp png, png_const_charp message) {
    auto* text = static_cast<PngErrorText*>(png_get_error_ptr(png));
    std::snprintf(text->message, sizeof text->message, "%s", message ? message : "error");
    png_longjmp(png, 1);
}

extern "C" void PngQuiet(png_structp, png_const_charp) {}

extern "C" void PngReadMemory(png_structp png, png_bytep out, size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->size - source->position) png_error(png, "file cut short");
    std::memcpy(out, source->data + source->position, count);
    source->position += count;
}

struct PngDecoder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngSource source{};
    PngErrorText error{};
    int passes = 1;
    bool alpha = false;  // rows come with alpha, to be laid on the backdrop
};

bool StepPngHeader(PngDecoder& d) {
    if (setjmp(png_jmpbuf(d.png))) return false;
    png_set_read_fn(d.png, &d.source, PngReadMemory);
    png_read_info(d.png, d.info);
    return true;
}

// Every kind of PNG comes out as B, G, R, 0 bytes: the 0x00RRGGBB word.
bool StepPngTransforms(PngDecoder& d) {
    if (setjmp(png_jmpbuf(d.png))) return false;
    const int colour = png_get_color_type(d.png, d.info);
    const int depth = png_get_bit_depth(d.png, d.info);
    if (depth == 16) png_set_strip_16(d.png);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(d.png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(d.png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(d.png);
    // Transparency, by an alpha channel or a tRNS chunk, comes as a fourth
    // byte of alpha; the others get a filler byte.
    d.alpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(d.png, d.info, PNG_INFO_tRNS) != 0;
    if (d.alpha) png_set_tRNS_to_alpha(d.png);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    if (d.alpha)
        png_set_swap_alpha(d.png);
    else
        png_set_filler(d.png, 0, PNG_FILLER_BEFORE);
#else
    png_set_bgr(d.png);
    if (!d.alpha) png_set_filler(d.png, 0, PNG_FILLER_AFTER);
#endif
    d.passes = png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    return true;
}

bool StepPngRow(PngDecoder& d, uint8_t* row) {
    if (setjmp(png_jmpbuf(d.png))) return false;
    png_read_row(d.png, row, nullptr);
    return true;
}

bool StepPngEnd(PngDecoder& d) {
    if (setjmp(png_jmpbuf(d.png))) return false;
    png_read_end(d.png, d.info);
    return true;
}

class PngReader {
public:
    PngReader(const uint8_t* data, size_t size) {
        d_.source = PngSource{data, size, 0};
        if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0)
            throw std::runtime_error("PNG error: not a PNG file");
        d_.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d_.error, PngFail, PngQuiet);
        if (d_.png) d_.info = png_create_info_struct(d_.png);
        if (!d_.png || !d_.info) {
            png_destroy_read_struct(d_.png ? &d_.png : nullptr, nullptr, nullptr);
            throw std::runtime_error("PNG error: out of memory");
        }
        // The game's own limits come after the header; libpng's default
        // limit on a side is higher than any picture the game accepts.
        png_set_crc_action(d_.png, PNG_CRC_DEFAULT, PNG_CRC_WARN_DISCARD);
        // A constructor that throws runs no destructor: libpng's structures
        // are freed here.
        if (!StepPngHeader(d_)) {
            const std::string message = std::string("PNG error: ") + d_.error.message;
            png_destroy_read_struct(&d_.png, &d_.info, nullptr);
            throw std::runtime_error(message);
        }
    }
    ~PngReader() { png_destroy_read_struct(&d_.png, &d_.info, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    void Check(bool ok) {
        if (!ok) throw std::runtime_error(std::string("PNG error: ") + d_.error.message);
    }
    PngDecoder& D() { return d_; }
    int Width() const { return static_cast<int>(png_get_image_width(d_.png, d_.info)); }
    int Height() const { return static_cast<int>(png_get_image_height(d_.png, d_.info)); }
    bool Interlaced() const { return png_get_interlace_type(d_.png, d_.info) != PNG_INTERLACE_NONE; }

    // The converter to sRGB of the file's iCCP profile, if any.
    std::unique_ptr<SrgbConverter> Converter(bool alpha) {
        png_charp name = nullptr;
        int compression = 0;
        png_bytep profile = nullptr;
        png_uint_32 length = 0;
        if (png_get_iCCP(d_.png, d_.info, &name, &compression, &profile, &length) == 0 || profile == nullptr)
            return nullptr;
        return SrgbConverter::FromIcc(profile, length, alpha ? ProfiledPixels::WordsAlpha : ProfiledPixels::Words);
    }

    void Texts(PngTexts& out) {
        png_textp text = nullptr;
        int count = 0;
        png_get_text(d_.png, d_.info, &text, &count);
        for (int i = 0; i < count && text; ++i) {
            if (!text[i].key) continue;
            out.emplace_back(text[i].key, text[i].text ? std::string(text[i].text, text[i].text_length) : "");
        }
    }

private:
    PngDecoder d_;
};

}  // namespace

namespace {

// Interlaced rows are kept whole, four bytes a pixel, until the last pass.
uint64_t InterlacedBytes(int width, int height) {
    return uint64_t{4} * static_cast<uint32_t>(width) * static_cast<uint32_t>(height);
}

// Lays one row of 0x00RRGGBB words with alpha in the fourth byte on the
// backdrop, in place: what the player sees through a transparent pixel is
// the backdrop, not the colour the file keeps under it.
void OnBackdrop(uint32_t* words, size_t count, uint32_t backdropRgb) {
    const uint32_t br = backdropRgb >> 16 & 0xFF, bg = backdropRgb >> 8 & 0xFF, bb = backdropRgb & 0xFF;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t w = words[i], a = w >> 24, rest = 255 - a;
        const uint32_t r = ((w >> 16 & 0xFF) * a + br * rest + 127) / 255;
        const uint32_t g = ((w >> 8 & 0xFF) * a + bg * rest + 127) / 255;
        const uint32_t b = ((w & 0xFF) * a + bb * rest + 127) / 255;
        words[i] = r << 16 | g << 8 | b;
    }
}

}  // namespace

PngHeader ReadPngHeader(const uint8_t* data, size_t size) {
    PngReader reader(data, size);
    PngHeader header{reader.Width(), reader.Height()};
    if (reader.Interlaced()) header.wholePictureBytes = InterlacedBytes(header.width, header.height);
    return header;
}

namespace {

// Rows of a transparent picture laid on the backdrop, or with their alpha kept.
enum class PngAlpha { OnBackdrop, Kept };

void DecodeRows(const uint8_t* data, size_t size, const std::function<void(int, int)>& begin,
                const std::function<void(const uint32_t*)>& row, PngTexts* texts, uint32_t backdropRgb,
                PngAlpha alpha) {
    PngReader reader(data, size);
    PngDecoder& d = reader.D();
    reader.Check(StepPngTransforms(d));
    const int width = reader.Width(), height = reader.Height();
    if (width <= 0 || height <= 0 || png_get_rowbytes(d.png, d.info) != static_cast<size_t>(width) * 4)
        throw std::runtime_error("PNG error: unsupported picture format");
    if (d.passes > 1 && static_cast<uint64_t>(size) + InterlacedBytes(width, height) > PictureDecodeBudget)
        throw std::runtime_error("PNG error: the picture needs too much memory to decode");
    const std::unique_ptr<SrgbConverter> converter = reader.Converter(d.alpha);
    // Each finished row: into sRGB, then on the backdrop.
    const auto finish = [&](uint32_t* words) {
        if (converter) converter->Convert(words, words, static_cast<size_t>(width));
        if (alpha == PngAlpha::Kept) {
            if (!d.alpha)
                for (int x = 0; x < width; ++x) words[x] |= 0xFF000000u;
        } else if (d.alpha) {
            OnBackdrop(words, static_cast<size_t>(width), backdropRgb);
        }
        row(words);
    };
    begin(width, height);
    if (d.passes == 1) {
        std::vector<uint32_t> words(static_cast<size_t>(width));
        for (int y = 0; y < height; ++y) {
            reader.Check(StepPngRow(d, reinterpret_cast<uint8_t*>(words.data())));
            finish(words.data());
        }
    } else {
        // An interlaced file fills its rows over several passes: the whole
        // picture is needed before the first row is complete.
        std::vector<uint32_t> words(static_cast<size_t>(width) * height);
        for (int pass = 0; pass < d.passes; ++pass)
            for (int y = 0; y < height; ++y)
                reader.Check(StepPngRow(d, reinterpret_cast<uint8_t*>(words.data() + static_cast<size_t>(y) * width)));
        for (int y = 0; y < height; ++y) finish(words.data() + static_cast<size_t>(y) * width);
    }
    reader.Check(StepPngEnd(d));
    if (texts) reader.Texts(*texts);
}

}  // namespace

void DecodePngRows(const uint8_t* data, size_t size, const std::function<void(int, int)>& begin,
                   const std::function<void(const uint32_t*)>& row, PngTexts* texts, uint32_t backdropRgb) {
    DecodeRows(data, size, begin, row, texts, backdropRgb, PngAlpha::OnBackdrop);
}

void DecodePngRowsWithAlpha(const uint8_t* data, size_t size, const std::function<void(int, int)>& begin,
                            const std::function<void(const uint32_t*)>& row) {
    DecodeRows(data, size, begin, row, nullptr, 0, PngAlpha::Kept);
}

namespace {

struct PngSink {
    std::vector<uint8_t>* bytes;
};

extern "C" void PngWriteMemory(png_structp png, png_bytep data, size_t count) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    sink->bytes->insert(sink->bytes->end(), data, data + count);
}

extern "C" void PngFlushMemory(png_structp) {}

bool StepPngWrite(png_structp png, png_infop info, PngSink* sink, png_textp texts, int textCount, png_bytepp rows,
                  png_uint_32 width, png_uint_32 height) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, sink, PngWriteMemory, PngFlushMemory);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (textCount > 0) png_set_text(png, info, texts, textCount);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

}  // namespace

std::vector<uint8_t> EncodePng(const PictureData& picture, const PngTexts& texts) {
    if (picture.Empty() || picture.pixels.size() < static_cast<size_t>(picture.width) * picture.height)
        throw std::runtime_error("PNG error: empty picture");
    std::vector<uint8_t> rgb(static_cast<size_t>(picture.width) * picture.height * 3);
    for (size_t i = 0; i < static_cast<size_t>(picture.width) * picture.height; ++i) {
        const uint32_t c = picture.pixels[i];
        rgb[3 * i] = static_cast<uint8_t>(c >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(c >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(c);
    }
    std::vector<png_bytep> rows(static_cast<size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y)
        rows[static_cast<size_t>(y)] = rgb.data() + static_cast<size_t>(y) * picture.width * 3;
    std::vector<png_text> chunks(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        chunks[i] = png_text{};
        chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
        chunks[i].key = const_cast<char*>(texts[i].first.c_str());
        chunks[i].text = const_cast<char*>(texts[i].second.c_str());
        chunks[i].text_length = texts[i].second.size();
    }
    PngErrorText error{};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, PngFail, PngQuiet);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(png ? &png : nullptr, nullptr);
        throw std::runtime_error("PNG error: out of memory");
    }
    std::vector<uint8_t> bytes;
    PngSink sink{&bytes};
    const bool ok = StepPngWrite(png, info, &sink, chunks.data(), static_cast<int>(chunks.size()), rows.data(),
                                 static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height));
    png_destroy_write_struct(&png, &info);
    if (!ok) throw std::runtime_error(std::string("PNG error: ") + error.message);
    return bytes;
}

}  // namespace velmar
