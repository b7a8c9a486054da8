// A file handed to SDL's libraries (the mixer, the font renderer) already
// opened and found to be a regular file, never by its name: a named pipe put
// in its place would hold their open, and the game, for good.
#pragma once

#include <string>

struct SDL_RWops;

namespace velmar {

// The open file as a source that closes it when freed; nullptr when the path
// is not a regular file that can be read.
SDL_RWops* OpenRegularFileSource(const std::string& path);

}  // namespace velmar
