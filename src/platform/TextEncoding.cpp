/*
 * Converts between the game's single-byte Latin-1 strings, UTF-8 and code point sequences.
 * Latin1FromUtf8 is lenient: it skips bad bytes and keeps only what fits in one byte. DecodeUtf8
 * is strict and fails the whole string on any flaw. DisplayUtf8 uses that failure to decide
 * whether stored bytes are UTF-8 or Latin-1, then re-encodes through EncodeUtf8 or Utf8FromLatin1.
 */
#include "platform/TextEncoding.h"

#include <cstdint>

namespace velmar {

std::string Latin1FromUtf8(const std::string& utf8) {
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        int extra;
        uint32_t code;
        // The lead byte fixes how many continuation bytes follow and which of its low bits start
        // the code point.
        if (lead < 0x80) {
            extra = 0;
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            code = lead & 0x07;
        } else {
            ++i;  // a stray continuation byte or an invalid lead byte
            continue;
        }
        size_t next = i + 1;
        bool valid = true;
        for (int k = 0; k < extra; ++k, ++next) {
            if (next >= utf8.size() || (static_cast<unsigned char>(utf8[next]) & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
            code = (code << 6) | (static_cast<unsigned char>(utf8[next]) & 0x3F);
        }
        // Overlong forms (such as C1 81 for 'A') are rejected as the decoder
        // standard requires: they would smuggle control characters past filters.
        static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        // NUL (code 0) is dropped as well, and any code above 0xFF has no Latin-1 byte.
        if (valid && code >= kSmallest[extra] && code != 0 && code <= 0xFF) {
            out.push_back(static_cast<char>(code));
        }
        // After a broken sequence only the lead byte is skipped, so each byte after it is examined
        // again as a possible lead.
        i = valid ? next : i + 1;
    }
    return out;
}

std::string Utf8FromLatin1(const std::string& latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (const char c : latin1) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out.push_back(c);
        } else {
            // Bytes 0x80..0xFF take two bytes each: 0xE9 becomes C3 A9.
            out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return out;
}

namespace {
constexpr size_t kShortStringLength = 255;
}  // namespace

bool DecodeUtf8(const std::string& text, std::u32string& codePoints) {
    codePoints.clear();
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra;
        uint32_t code;
        // Leads C0 and C1 could only start overlong forms, and F5 and above cannot start anything
        // up to U+10FFFF, so those bytes fail the string at once.
        if (lead < 0x80) {
            extra = 0;
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            code = lead & 0x07;
        } else {
            codePoints.clear();
            return false;
        }
        // Example: a 255-byte string ending in E2 82 keeps the code points before E2 and returns
        // true; the same two bytes ending a shorter string fail it.
        if (i + 1 + static_cast<size_t>(extra) > text.size() && text.size() >= kShortStringLength) {
            // A short string full to its last byte may have been cut inside
            // its last character: what came before is kept if it was sound.
            for (size_t k = i + 1; k < text.size(); ++k)
                if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80) {
                    codePoints.clear();
                    return false;
                }
            return true;
        }
        for (int k = 1; k <= extra; ++k) {
            if (i + static_cast<size_t>(k) >= text.size()) {
                codePoints.clear();
                return false;
            }
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                codePoints.clear();
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        // Surrogate halves D800..DFFF are not characters on their own, and the kSmallest bound
        // rejects overlong forms such as E0 80 80.
        if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            codePoints.clear();
            return false;
        }
        codePoints.push_back(code);
        i += 1 + static_cast<size_t>(extra);
    }
    return true;
}

std::string EncodeUtf8(const std::u32string& codePoints) {
    std::string out;
    for (const char32_t c : codePoints) {
        const auto code = static_cast<uint32_t>(c);
        // The byte count follows the code point's size: U+20AC takes three bytes, E2 82 AC.
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

std::string DisplayUtf8(const std::string& stored) {
    std::u32string codePoints;
    // Latin-1 text with a byte above 0x7F usually fails strict decoding: café stored as 63 61 66
    // E9 ends in a lead byte without its two continuation bytes, so it is shown as caf followed by
    // C3 A9.
    if (DecodeUtf8(stored, codePoints)) return EncodeUtf8(codePoints);
    return Utf8FromLatin1(stored);
}

}  // namespace velmar
