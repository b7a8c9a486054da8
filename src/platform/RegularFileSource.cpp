/*
 * Opens the path through OpenRegularFileForReading, wraps the descriptor in a stdio stream, then
 * in an SDL source that owns it; each failing step closes what is already open.
 */
#include "platform/RegularFileSource.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>

#include "core/FileUtil.h"

namespace velmar {

SDL_RWops* OpenRegularFileSource(const std::string& path) {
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
