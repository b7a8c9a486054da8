// A file handed to SDL's libraries (the mixer, the font renderer) already
// opened and found to be a regular file, never by its name: a named pipe put
// in its place would hold their open, and the game, for good.
#pragma once

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/FileUtil.h"

namespace velmar {

// The open file as a source that closes it when freed; nullptr when the path
// is not a regular file that can be read.
inline SDL_RWops* OpenRegularFileSource(const std::string& path) {
    const int fd = OpenRegularFileForReading(path);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) {
        ::close(fd);
        return nullptr;
    }
    SDL_RWops* source = SDL_RWFromFP(file, SDL_TRUE);
    if (source == nullptr) std::fclose(file);
    return source;
}

}  // namespace velmar
