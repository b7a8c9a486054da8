// The exceptions the display layer raises, and a printf-style formatter for
// their messages.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>

namespace velmar {

template <typename... Args>
std::string FormatText(const char* format, Args... args) {
    int n = std::snprintf(nullptr, 0, format, args...);
    if (n <= 0) return std::string();
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, args...);
    text.resize(static_cast<size_t>(n));
    return text;
}

// Raised by the drawing surface component (display mode, surfaces).
class EDirectDrawError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Raised by the image and sound collections ("Image '%s' not found", ...).
class ECollectionError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Raised while reading an archive or a file ("Cannot open file %s",
// "Invalid stream format", "Stream read error").
class EStreamError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Raised by the bitmap decoder ("DIB is invalid").
class EInvalidGraphic : public std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Raised by the sound archive ("Wave is invalid").
class EWaveError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Raised by the sprite engine ("Index of the list exceeds the range. (%d)").
class ESpriteError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace velmar
