// Pictures that carry a colour profile (cameras' and phones' wide-gamut
// photographs, edits in large working spaces) are turned into sRGB, the
// colours the screen shows, as their rows come out of the decoder. A picture
// without a profile is left exactly as decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace velmar {

// How the decoder's rows hold their pixels.
enum class ProfiledPixels {
    Words,       // 0x00RRGGBB words (the fourth byte is left as it was)
    WordsAlpha,  // the same with alpha in the fourth byte, kept
    AdobeCmyk,   // four bytes a pixel of inverted CMYK, as Adobe writes it
};

class SrgbConverter {
public:
    // Nothing when the profile cannot be read or does not describe such
    // pixels (a grey profile for colour rows, say): the rows are then shown
    // as they are.
    static std::unique_ptr<SrgbConverter> FromIcc(const uint8_t* profile, size_t size, ProfiledPixels pixels);
    ~SrgbConverter();
    SrgbConverter(const SrgbConverter&) = delete;
    SrgbConverter& operator=(const SrgbConverter&) = delete;

    // Converts count pixels from `in` into the 0x00RRGGBB words at `out`
    // (alpha kept in the fourth byte for WordsAlpha). in and out may be the
    // same row for Words and WordsAlpha.
    void Convert(const void* in, uint32_t* out, size_t count) const;

private:
    explicit SrgbConverter(void* transform) : transform_(transform) {}
    void* transform_;
};

}  // namespace velmar
