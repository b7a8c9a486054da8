/*
 * Keeps picture thumbnails in a per-user cache folder that other programs also write into. A
 * picture's key is its absolute file URI, with bytes outside PathSafe percent-escaped, together
 * with its modification time. The cache file is named after the MD5 of that URI.
 * ReadCachedThumbnail returns a thumbnail only when the PNG fits CachedThumbnailSide and its
 * Thumb::URI and Thumb::MTime texts both match the key. WriteCachedThumbnail stores a thumbnail
 * with those texts, making folders as needed. An empty folder string turns both reading and
 * writing off.
 */
#include "records/ThumbnailCache.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nettle/md5.h>
#include <sys/stat.h>
#include <vector>

#include "core/FileUtil.h"
#include "display/Png.h"

namespace velmar {

namespace {

// A cache file is a small PNG; anything much larger is not one of ours.
constexpr size_t kMaxCachedBytes = 4 << 20;

// Bytes that are copied into the URI as they are. Any other byte, including each byte of a
// multibyte UTF-8 character, becomes %XX.
bool PathSafe(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
    case '-':
    case '_':
    case '.':
    case '!':
    case '~':
    case '*':
    case '\'':
    case '(':
    case ')':
    case '/':
    case '&':
    case '=':
    case ':':
    case '@':
    case '+':
    case '$':
    case ',':
        return true;
    default:
        return false;
    }
}

// Makes each missing folder of the path with the permissions the cache wants.
bool MakeFolders(const std::filesystem::path& folder) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return true;
    // Parents are made first, from the root down; the parent_path comparison stops at the root,
    // whose parent is itself.
    if (folder.has_parent_path() && folder.parent_path() != folder && !MakeFolders(folder.parent_path())) return false;
    // EEXIST is accepted because another process may make the folder between the check and mkdir.
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

std::string ThumbnailCacheFolder(const char* xdgCacheHome, const char* home) {
    std::string base;
    // Only an absolute XDG_CACHE_HOME counts, as the base directory rules say.
    if (xdgCacheHome && xdgCacheHome[0] == '/')
        base = xdgCacheHome;
    else if (home && home[0] == '/')
        base = std::string(home) + (std::string(home).back() == '/' ? ".cache" : "/.cache");
    else
        return {};
    if (base.back() != '/') base += '/';
    return base + "thumbnails/normal/";
}

std::string ThumbnailCacheFolderFromEnvironment() {
    return ThumbnailCacheFolder(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
}

std::string FileUri(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // If the absolute path cannot be formed, the path as given is used.
    if (error) absolute = path;
    // Normalising removes "." and ".." parts, so one picture reached by different paths gets one
    // URI.
    const std::string full = absolute.lexically_normal().string();
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : full) {
        if (PathSafe(c)) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

std::string CachedThumbnailName(const std::string& uri) {
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, uri.size(), reinterpret_cast<const uint8_t*>(uri.data()));
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&context, MD5_DIGEST_SIZE, digest);
    // The name is 32 lowercase hex digits of the URI's MD5 followed by ".png". Any difference in
    // the URI string, even the case of an escape, leads to another file.
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name;
    for (uint8_t byte : digest) {
        name += kHex[byte >> 4];
        name += kHex[byte & 15];
    }
    return name + ".png";
}

std::optional<CachedThumbnailKey> ThumbnailKeyOf(const std::string& path) {
    struct stat info {};
    // A picture that cannot be examined has no key.
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    // Whole seconds, later compared as decimal text with Thumb::MTime.
    return CachedThumbnailKey{FileUri(path), static_cast<int64_t>(info.st_mtime)};
}

std::optional<PictureData> ReadCachedThumbnail(const std::string& folder, const CachedThumbnailKey& key) {
    if (folder.empty()) return std::nullopt;
    std::vector<uint8_t> bytes;
    if (ReadFileBytes(folder + CachedThumbnailName(key.uri), kMaxCachedBytes, bytes) != FileRead::Done)
        return std::nullopt;
    try {
        // The width is checked from the header first, so a wide image is turned down before any
        // rows are decoded.
        if (ReadPngHeader(bytes.data(), bytes.size()).width > CachedThumbnailSide) return std::nullopt;
        PictureData picture;
        PngTexts texts;
        size_t next = 0;
        DecodePngRows(
            bytes.data(), bytes.size(),
            [&picture](int w, int h) {
                // Height is checked here because the header check looked only at the width.
                if (w > CachedThumbnailSide || h > CachedThumbnailSide)
                    throw std::runtime_error("not a normal thumbnail");
                picture.width = w;
                picture.height = h;
                picture.pixels.resize(static_cast<size_t>(w) * h);
            },
            [&picture, &next](const uint32_t* row) {
                // Rows arrive one after another, and each is copied after the last.
                std::copy(row, row + picture.width, picture.pixels.begin() + static_cast<std::ptrdiff_t>(next));
                next += static_cast<size_t>(picture.width);
            },
            &texts);
        bool uriMatches = false, mtimeMatches = false;
        for (const auto& [name, value] : texts) {
            // Only exact string matches count; if a text appears twice, the last one decides.
            if (name == "Thumb::URI") uriMatches = value == key.uri;
            if (name == "Thumb::MTime") mtimeMatches = value == std::to_string(key.mtime);
        }
        if (!uriMatches || !mtimeMatches || picture.Empty()) return std::nullopt;
        return picture;
    } catch (const std::exception&) {
        return std::nullopt;  // damaged: made again and written over
    }
}

bool WriteCachedThumbnail(const std::string& folder, const CachedThumbnailKey& key, const PictureData& thumbnail) {
    // Refuses anything the reader would reject.
    if (folder.empty() || thumbnail.Empty() || thumbnail.width > CachedThumbnailSide ||
        thumbnail.height > CachedThumbnailSide)
        return false;
    std::vector<uint8_t> bytes;
    try {
        bytes = EncodePng(
            thumbnail,
            {{"Thumb::URI", key.uri}, {"Thumb::MTime", std::to_string(key.mtime)}, {"Software", "Velmar 4000"}});
    } catch (const std::exception&) {
        return false;
    }
    if (!MakeFolders(folder)) return false;
    try {
        // Other programs write into the same folder: the temporary file is
        // this process's own.
        WriteFileAtomically(folder + CachedThumbnailName(key.uri), bytes, FileSharing::Private);
    } catch (const InOutError&) {
        return false;
    }
    return true;
}

}  // namespace velmar
