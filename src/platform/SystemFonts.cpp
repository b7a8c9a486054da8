/*
 * Answers font-file questions through fontconfig, using a private configuration created on the
 * first call to File and destroyed with the owning SystemFonts. Each query builds a pattern, lets
 * fontconfig add its defaults, takes the best match and returns that match's file path.
 */
#include "platform/SystemFonts.h"

#include <fontconfig/fontconfig.h>

namespace velmar {

namespace {

struct PatternFree {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

// ASCII-only lower-casing used to compare family names; a null pointer reads as an empty string.
std::string Lowered(const char* text) {
    std::string out = text ? text : "";
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

// A configuration of our own rather than the library's shared default, so
// that everything fontconfig loaded is released with the platform.
struct SystemFonts::Loaded {
    FcConfig* config = nullptr;
    ~Loaded() {
        if (config) FcConfigDestroy(config);
    }
};

SystemFonts::SystemFonts() = default;
SystemFonts::~SystemFonts() = default;

std::string SystemFonts::File(const std::string& family, bool bold, bool exactFamily) {
    // Loaded is created even when loading fails, so a failed load is not tried again and every
    // later call returns empty.
    if (!loaded_) {
        loaded_ = std::make_unique<Loaded>();
        loaded_->config = FcInitLoadConfigAndFonts();
    }
    FcConfig* config = loaded_->config;
    if (!config) return {};
    Pattern pattern(FcPatternCreate());
    if (!pattern) return {};
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    // Both substitution steps must run before matching, or the pattern lacks the defaults
    // fontconfig needs to rank fonts.
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(config, pattern.get(), &result));
    if (!match || result != FcResultMatch) return {};
    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || file == nullptr) return {};
    // fontconfig returns its nearest font whatever was asked, so the match's first family must
    // equal the request, ignoring ASCII case, before the file counts as that family's.
    if (exactFamily) {
        FcChar8* found = nullptr;
        if (FcPatternGetString(match.get(), FC_FAMILY, 0, &found) != FcResultMatch ||
            Lowered(reinterpret_cast<const char*>(found)) != Lowered(family.c_str()))
            return {};
    }
    return std::string(reinterpret_cast<const char*>(file));
}

}  // namespace velmar
