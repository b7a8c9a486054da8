/*
 * Finds font files, opens them with SDL_ttf and draws text as 8-bit coverage masks. OpenTtfFont
 * resolves the game face's file and a fallback face for missing characters. TtfFont splits each
 * string into runs of consecutive characters drawn by the same face. Widths are the sum of the
 * runs' measured widths. Rendering draws each run separately, turns its alpha into coverage and
 * copies it into one mask the height of the game face, aligned on that face's baseline.
 */
#include "platform/TtfFont.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "platform/RegularFileSource.h"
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

// Case-insensitive mapping of the faces the game names onto Liberation file stems; the stem also
// gives the family name once a space is put after Liberation.
std::string FamilyFileStem(const std::string& face) {
    const std::string name = Lower(face);
    if (name == "courier new" || name == "courier") return "LiberationMono";
    if (name == "times new roman" || name == "times") return "LiberationSerif";
    return "LiberationSans";  // "Arial" and anything we have no better match for
}

// Characters the game's face lacks (Chinese, Japanese, Korean, ...) are
// drawn with this face, when the system has it.
constexpr const char* kFallbackFontFile = "DroidSansFallbackFull.ttf";
constexpr const char* kSystemFallbackDir = "/usr/share/fonts/truetype/droid";

struct TtfCloser {
    void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
};
using TtfHandle = std::unique_ptr<TTF_Font, TtfCloser>;

// A stretch of text drawn with one face.
struct Run {
    std::string utf8;
    TTF_Font* font;
};

class TtfFont final : public Font {
public:
    // The fallback handle may be empty; its one use in Runs checks it first.
    TtfFont(TtfHandle font, TtfHandle fallback) : font_(std::move(font)), fallback_(std::move(fallback)) {}

    int TextWidth(const std::string& text) override {
        int width = 0;
        for (const Run& run : Runs(text)) width += RunWidth(run);
        return width;
    }

    int Height() override { return TTF_FontHeight(font_.get()); }

    TextMask Render(const std::string& text) override {
        TextMask mask;
        mask.height = Height();
        const std::vector<Run> runs = Runs(text);
        // Text with no characters gives a zero-width mask that still has the face's height.
        if (runs.empty()) return mask;
        std::vector<TextMask> pieces;
        std::vector<int> offsets;
        for (const Run& run : runs) {
            // Example: with a game ascent of 15 and a fallback ascent of 18 the offset is -3, so
            // the fallback piece's top three rows fall outside the mask and are cut off.
            pieces.push_back(RenderRun(run));
            // Every face sits on the game face's baseline.
            offsets.push_back(TTF_FontAscent(font_.get()) - TTF_FontAscent(run.font));
            mask.width += pieces.back().width;
        }
        // Pieces are laid side by side from x = 0 with no kerning between runs; rows of a piece
        // that land outside the mask are skipped.
        mask.coverage.assign(static_cast<size_t>(mask.width) * static_cast<size_t>(mask.height), 0);
        int x0 = 0;
        for (size_t i = 0; i < pieces.size(); ++i) {
            const TextMask& piece = pieces[i];
            for (int y = 0; y < piece.height; ++y) {
                const int ty = y + offsets[i];
                if (ty < 0 || ty >= mask.height) continue;
                for (int x = 0; x < piece.width; ++x)
                    mask.coverage[static_cast<size_t>(ty) * mask.width + x0 + x] =
                        piece.coverage[static_cast<size_t>(y) * piece.width + x];
            }
            x0 += piece.width;
        }
        return mask;
    }

private:
    // The text as shown, cut into stretches of one face each.
    std::vector<Run> Runs(const std::string& stored) const {
        std::vector<Run> runs;
        std::u32string codePoints;
        DecodeUtf8(DisplayUtf8(stored), codePoints);
        for (const char32_t c : codePoints) {
            TTF_Font* face = font_.get();
            // A character moves to the fallback face only when the game face lacks it and the
            // fallback has it; otherwise the game face draws it.
            if (fallback_ && !TTF_GlyphIsProvided32(face, static_cast<Uint32>(c)) &&
                TTF_GlyphIsProvided32(fallback_.get(), static_cast<Uint32>(c)))
                face = fallback_.get();
            // A new run starts only when the face changes, so each stretch of one face is measured
            // and drawn in a single call.
            if (runs.empty() || runs.back().font != face) runs.push_back({std::string(), face});
            runs.back().utf8 += EncodeUtf8(std::u32string(1, c));
        }
        return runs;
    }

    static int RunWidth(const Run& run) {
        int width = 0, height = 0;
        // A run that SDL_ttf cannot measure counts as zero width.
        if (TTF_SizeUTF8(run.font, run.utf8.c_str(), &width, &height) != 0) return 0;
        return width;
    }

    static TextMask RenderRun(const Run& run) {
        TextMask mask;
        const SDL_Color white{255, 255, 255, 255};
        // White on transparent makes the alpha channel the glyph coverage; converting to ARGB8888
        // puts that alpha in the top byte of each 32-bit pixel, whatever format the render
        // returned.
        SDL_Surface* surface = TTF_RenderUTF8_Blended(run.font, run.utf8.c_str(), white);
        if (surface == nullptr) return mask;
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(surface);
        if (argb == nullptr) return mask;
        mask.width = argb->w;
        mask.height = argb->h;
        mask.coverage.resize(static_cast<size_t>(argb->w) * argb->h);
        SDL_LockSurface(argb);
        // Rows are addressed through pitch, which can exceed four bytes times the width.
        for (int y = 0; y < argb->h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                                static_cast<size_t>(y) * argb->pitch);
            for (int x = 0; x < argb->w; ++x)
                mask.coverage[static_cast<size_t>(y) * argb->w + x] = static_cast<uint8_t>(row[x] >> 24);
        }
        SDL_UnlockSurface(argb);
        SDL_FreeSurface(argb);
        return mask;
    }

    TtfHandle font_;
    TtfHandle fallback_;
};

TtfHandle OpenFace(const std::string& path, int points) {
    SDL_RWops* source = OpenRegularFileSource(path);
    // Sizes below one point are raised to one, and the argument 1 hands the source to SDL_ttf to
    // close along with the font.
    TTF_Font* font =
        source != nullptr ? TTF_OpenFontDPIRW(source, 1, std::max(points, 1), kScreenDpi, kScreenDpi) : nullptr;
    // The game's text was laid out without pair kerning; keep widths as it measured them.
    if (font != nullptr) TTF_SetFontKerning(font, 0);
    return TtfHandle(font);
}

}  // namespace

// Construction fails with SDL_ttf's own error text if the library cannot start.
TtfLibrary::TtfLibrary() {
    if (TTF_Init() != 0) throw std::runtime_error(std::string("Cannot start the font renderer: ") + TTF_GetError());
}

TtfLibrary::~TtfLibrary() { TTF_Quit(); }

std::string FontFileFor(const std::string& fontsDir, const std::string& face, bool bold, SystemFonts& system) {
    const std::string stem = FamilyFileStem(face);
    const std::string file = stem + (bold ? "-Bold.ttf" : "-Regular.ttf");
    // The error_code overloads keep an unreadable folder from throwing; it then counts as having
    // no file.
    std::error_code error;
    if (!fontsDir.empty()) {
        const std::filesystem::path local = std::filesystem::path(fontsDir) / file;
        if (std::filesystem::is_regular_file(local, error)) return local.string();
    }
    // An installed game has no fonts of its own: the system's, wherever they are.
    const std::string family = "Liberation " + stem.substr(std::string("Liberation").size());
    // Example: the stem LiberationMono gives the family Liberation Mono, and Courier New in bold
    // first looks for LiberationMono-Bold.ttf in fontsDir.
    if (std::string found = system.File(family, bold); !found.empty()) return found;
    const std::filesystem::path known = std::filesystem::path(kSystemFontsDir) / file;
    if (std::filesystem::is_regular_file(known, error)) return known.string();
    if (std::string substitute = system.File(family, bold, false); !substitute.empty()) return substitute;
    return known.string();  // opening it names the missing file
}

std::string FallbackFontFile(const std::string& fontsDir, SystemFonts& system) {
    std::error_code error;
    if (!fontsDir.empty()) {
        const std::filesystem::path local = std::filesystem::path(fontsDir) / kFallbackFontFile;
        if (std::filesystem::is_regular_file(local, error)) return local.string();
    }
    // The fallback face is always asked for in the regular style and must be that exact family; no
    // substitute is accepted.
    if (std::string found = system.File("Droid Sans Fallback", false); !found.empty()) return found;
    const std::filesystem::path known = std::filesystem::path(kSystemFallbackDir) / kFallbackFontFile;
    if (std::filesystem::is_regular_file(known, error)) return known.string();
    return std::string();
}

std::unique_ptr<Font> OpenTtfFont(const std::string& fontsDir, const std::string& face, int points, bool bold,
                                  SystemFonts& system) {
    const std::string path = FontFileFor(fontsDir, face, bold, system);
    TtfHandle font = OpenFace(path, points);
    if (!font) throw std::runtime_error("Cannot open file " + path);
    // Without the fallback face, characters the game's face lacks show as boxes.
    const std::string fallbackPath = FallbackFontFile(fontsDir, system);
    // A fallback that is missing or fails to open leaves an empty handle, and TtfFont then draws
    // with the game face alone.
    TtfHandle fallback = fallbackPath.empty() ? TtfHandle() : OpenFace(fallbackPath, points);
    return std::make_unique<TtfFont>(std::move(font), std::move(fallback));
}

}  // namespace velmar
