// The name hash shared by the image and sound collections: 256 buckets, names
// compared without regard to case.
#pragma once

#include <cstdint>
#include <string>

namespace velmar {

inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string LowerName(const std::string& name) {
    std::string lower(name);
    for (char& c : lower) c = LowerAscii(c);
    return lower;
}

inline bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// (16 x length + first character + second-to-last character) mod 256 on the
// lower-case name; a name of length 1 (or 0) hashes by its length alone.
inline int NameHash(const std::string& name) {
    const size_t n = name.size();
    unsigned value = static_cast<unsigned>(16 * n);
    if (n > 1) {
        value += static_cast<unsigned char>(LowerAscii(name[0]));
        value += static_cast<unsigned char>(LowerAscii(name[n - 2]));
    }
    return static_cast<int>(value % 256);
}

}  // namespace velmar
