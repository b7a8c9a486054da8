// The desktop's shared thumbnail cache, as file managers keep it: one PNG
// of at most 128 x 128 per picture in <cache>/thumbnails/normal/, named by
// the MD5 of the file's URI and telling by its Thumb::URI and Thumb::MTime
// text which file, as it was when, it shows. The game reads the thumbnails
// of large photographs from there and adds those that are missing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/Picture.h"

namespace velmar {

constexpr int CachedThumbnailSide = 128;

// <XDG_CACHE_HOME or HOME/.cache>/thumbnails/normal/ from the two values the
// environment gives (either may be null or empty); empty when neither says
// where the cache is.
std::string ThumbnailCacheFolder(const char* xdgCacheHome, const char* home);
// The same from this process's environment.
std::string ThumbnailCacheFolderFromEnvironment();

// file:// and the absolute path, every byte but the path-safe ones escaped.
std::string FileUri(const std::string& path);
// The cache file's name: 32 hex digits of the URI's MD5 and ".png".
std::string CachedThumbnailName(const std::string& uri);

struct CachedThumbnailKey {
    std::string uri;
    int64_t mtime = 0;  // the file's modification time, in seconds
};
// The key of the file at path; nothing when the file cannot be looked at.
std::optional<CachedThumbnailKey> ThumbnailKeyOf(const std::string& path);

// The cached thumbnail when there is one for this URI and modification time;
// nothing when missing, stale or unreadable.
std::optional<PictureData> ReadCachedThumbnail(const std::string& folder, const CachedThumbnailKey& key);

// Stores the thumbnail (at most 128 x 128): written to a temporary file,
// flushed and renamed, readable by the user alone as the cache wants. A
// cache that cannot be written is no error: false is all it gives.
bool WriteCachedThumbnail(const std::string& folder, const CachedThumbnailKey& key, const PictureData& thumbnail);

}  // namespace velmar
