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
            code = (code << 6) | (static_cast<unsigned char>(utf8[next]) & 0x3F);
        }
        // Overlong forms (such as C1 81 for 'A') are rejected as the decoder
        // standard requires: they would smuggle control characters past filters.
        static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (valid && code >= kSmallest[extra] && code != 0 && code <= 0xFF) {
            out.push_back(static_cast<char>(code));
        }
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
            out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return out;
}

}  // namespace velmar
