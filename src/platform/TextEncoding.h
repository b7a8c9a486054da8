// The game's strings are single-byte Latin-1; the window system and the font
// renderer speak UTF-8.
#pragma once

#include <string>

namespace velmar {

// Decodes UTF-8 and keeps the characters that exist in Latin-1 (U+0001..U+00FF)
// as single bytes. Characters beyond Latin-1 and malformed sequences are dropped.
std::string Latin1FromUtf8(const std::string& utf8);

// Every byte is taken as a Latin-1 character.
std::string Utf8FromLatin1(const std::string& latin1);

}  // namespace velmar
