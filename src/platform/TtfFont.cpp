#include "platform/TtfFont.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>

#include "platform/SystemFonts.h"
#include "platform/TextEncoding.h"

namespace velmar {

namespace {

constexpr const char* kSystemFontsDir = "/usr/share/fonts/truetype/liberation2";
constexpr unsigned kScreenDpi = 96;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string FamilyFileStem(const std::string& face) {
    const std::string name = Lower(face);
    if (name == "courier new" || name == "courier") return "LiberationMono";
    if (name == "times new roman" || name == "times") return "LiberationSerif";
    return "LiberationSans";  // "Arial" and anything we have no better match for
}

class TtfFont final : public Font {
public:
    explicit TtfFont(TTF_Font* font) : font_(font) {}
    ~TtfFont() override { TTF_CloseFont(font_); }
    TtfFont(const TtfFont&) = delete;
    TtfFont& operator=(const TtfFont&) = delete;

    int TextWidth(const std::string& text) override {
        if (text.empty()) return 0;
        int width = 0, height = 0;
        if (TTF_SizeUTF8(font_, Utf8FromLatin1(text).c_str(), &width, &height) != 0) return 0;
        return width;
    }

    int Height() override { return TTF_FontHeight(font_); }

    TextMask Render(const std::string& text) override {
        TextMask mask;
        mask.height = Height();
        if (text.empty()) return mask;
        const SDL_Color white{255, 255, 255, 255};
        SDL_Surface* surface = TTF_RenderUTF8_Blended(font_, Utf8FromLatin1(text).c_str(), white);
        if (surface == nullptr) return mask;
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(surface);
        if (argb == nullptr) return mask;
        mask.width = argb->w;
        mask.height = argb->h;
        mask.coverage.resize(static_cast<size_t>(argb->w) * argb->h);
        SDL_LockSurface(argb);
        for (int y = 0; y < argb->h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch);
            for (int x = 0; x < argb->w; ++x) {
                mask.coverage[static_cast<size_t>(y) * argb->w + x] =
                    static_cast<uint8_t>(row[x] >> 24);
            }
        }
        SDL_UnlockSurface(argb);
        SDL_FreeSurface(argb);
        return mask;
    }

private:
    TTF_Font* font_;
};

}  // namespace

TtfLibrary::TtfLibrary() {
    if (TTF_Init() != 0) throw std::runtime_error(std::string("Cannot start the font renderer: ") + TTF_GetError());
}

TtfLibrary::~TtfLibrary() { TTF_Quit(); }

std::string FontFileFor(const std::string& fontsDir, const std::string& face, bool bold) {
    const std::string stem = FamilyFileStem(face);
    const std::string file = stem + (bold ? "-Bold.ttf" : "-Regular.ttf");
    std::error_code error;
    if (!fontsDir.empty()) {
        const std::filesystem::path local = std::filesystem::path(fontsDir) / file;
        if (std::filesystem::is_regular_file(local, error)) return local.string();
    }
    // An installed game has no fonts of its own: the system's, wherever they are.
    const std::string family = "Liberation " + stem.substr(std::string("Liberation").size());
    if (std::string found = SystemFontFile(family, bold); !found.empty()) return found;
    const std::filesystem::path known = std::filesystem::path(kSystemFontsDir) / file;
    if (std::filesystem::is_regular_file(known, error)) return known.string();
    if (std::string substitute = SystemFontFile(family, bold, false); !substitute.empty()) return substitute;
    return known.string();  // opening it names the missing file
}

std::unique_ptr<Font> OpenTtfFont(const std::string& fontsDir, const std::string& face, int points,
                                  bool bold) {
    const std::string path = FontFileFor(fontsDir, face, bold);
    TTF_Font* font = TTF_OpenFontDPI(path.c_str(), std::max(points, 1), kScreenDpi, kScreenDpi);
    if (font == nullptr) throw std::runtime_error("Cannot open file " + path);
    // The game's text was laid out without pair kerning; keep widths as it measured them.
    TTF_SetFontKerning(font, 0);
    return std::make_unique<TtfFont>(font);
}

}  // namespace velmar
