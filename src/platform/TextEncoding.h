// Typed names are single-byte Latin-1, as the game has always stored them;
// picture names come from file names, which are UTF-8 on this system. The
// window system and the font renderer speak UTF-8.
#pragma once

#include <string>

namespace velmar {

// Decodes UTF-8 and keeps the characters that exist in Latin-1 (U+0001..U+00FF)
// as single bytes. Characters beyond Latin-1 and malformed sequences are dropped.
std::string Latin1FromUtf8(const std::string& utf8);

// Every byte is taken as a Latin-1 character.
std::string Utf8FromLatin1(const std::string& latin1);

// The code points of a valid UTF-8 string (no overlong forms, no surrogates,
// nothing above U+10FFFF). A string of 255 bytes (a short string cut to its
// length) may end inside a character, which is left out. False, with no code
// points, when the text is not UTF-8.
bool DecodeUtf8(const std::string& text, std::u32string& codePoints);
std::string EncodeUtf8(const std::u32string& codePoints);

// A stored string as it is shown: as UTF-8 when it is UTF-8, else each byte
// as a Latin-1 character.
std::string DisplayUtf8(const std::string& stored);

}  // namespace velmar
