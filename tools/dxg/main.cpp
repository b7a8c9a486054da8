// velmar-dxg: the content makers' tool for the game's archives.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Manifest.h"
#include "Sheet.h"
#include "core/ByteReader.h"
#include "display/ComponentStream.h"
#include "display/ImageList.h"
#include "display/Png.h"
#include "display/TwinArchive.h"
#include "display/WaveCollection.h"

using namespace velmar;

namespace {

// Printed directly before kManifestHelp, so the manifest format follows the "Manifest format:"
// heading.
const char* const kUsage =
    "usage: velmar-dxg list ARCHIVE\n"
    "       velmar-dxg extract ARCHIVE DIR\n"
    "       velmar-dxg pack MANIFEST OUT\n"
    "       velmar-dxg sheet ARCHIVE OUT.png\n"
    "\n"
    "list     one line per item: index, name, graphic class, size, pattern size and count,\n"
    "         transparent colour (sounds: name, looped, max playing, format, length; the sharp\n"
    "         twins velmar-Kx.twins: name, size, scale and how many pixels are partly covered)\n"
    "extract  every image as DIR/NAME.png (whole picture, opaque), every sound as DIR/NAME.wav\n"
    "pack     builds an archive from a manifest; images are stored as 24-bit DIBs\n"
    "sheet    a contact sheet of every image with its name\n"
    "\n"
    "Manifest format:\n";

// The root class name alone decides the archive kind; any other stream is treated as an image
// collection.
bool IsSoundArchive(const TComponentStream& stream) { return stream.className == "TWaveCollectionComponent"; }

// The graphic class of each image as stored ("TDIB", "TJPEGImage", ...).
std::vector<std::string> GraphicClasses(const TComponentStream& stream) {
    // Each item's Picture.Data starts with a length byte followed by that many characters of class
    // name; {4,'T','D','I','B',...} gives "TDIB". Items without the data, or whose length byte
    // runs past the bytes, get "-". The result is in item order, so List can index it alongside
    // the collection.
    std::vector<std::string> classes;
    for (const auto& p : stream.properties) {
        if (p.name != "List") continue;
        for (const auto& item : p.value.items) {
            std::string cls = "-";
            for (const auto& q : item)
                if (q.name == "Picture.Data" && !q.value.bytes.empty() && q.value.bytes[0] + 1u <= q.value.bytes.size())
                    cls.assign(reinterpret_cast<const char*>(q.value.bytes.data() + 1), q.value.bytes[0]);
            classes.push_back(cls);
        }
    }
    return classes;
}

// A file name made from an item's name: anything unusual becomes '_'.
std::string FileNameFor(const std::string& name, int index) {
    // An unnamed item at index 3 becomes "item3"; a name like "big tree!" becomes "big_tree_".
    if (name.empty()) return "item" + std::to_string(index);
    std::string out;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        out.push_back(plain ? c : '_');
    }
    // "." and ".." would name directory entries rather than files, so they fall back to the index
    // name.
    if (out == "." || out == "..") out = "item" + std::to_string(index);
    return out;
}

// Requiring 16 bytes guarantees that the 32-bit value at offset 12, read by ListTwins, is present.
bool IsTwinArchive(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= 16 && std::memcmp(bytes.data(), "VELMARTW", 8) == 0;
}

int ListTwins(const std::vector<uint8_t>& bytes) {
    // The scale the file gives (after the magic and the version), checked by ReadTwinArchive.
    const int scale = static_cast<int>(std::min<uint32_t>(ByteReader::LoadU32(bytes.data() + 12), 1000));
    const std::vector<TwinEntry> twins = ReadTwinArchive(bytes, scale);
    for (size_t i = 0; i < twins.size(); ++i) {
        const SharpImage& t = *twins[i].image;
        size_t partial = 0;
        // Counts pixels whose top byte lies strictly between 0 and 0xFF, which the usage text
        // calls partly covered.
        for (uint32_t p : t.pixels) partial += (p >> 24) != 0 && (p >> 24) != 0xFF;
        std::printf("%zu %s %dx%d scale=%d partly-covered=%zu\n", i, twins[i].name.c_str(), t.width, t.height, t.scale,
                    partial);
    }
    return 0;
}

int List(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    // Twin archives are recognised by their magic and are listed before any attempt to read the
    // bytes as a component stream.
    if (IsTwinArchive(bytes)) return ListTwins(bytes);
    // The stream is parsed here only to tell sounds from images and to recover graphic class
    // names; the collections reread the same bytes themselves.
    const TComponentStream stream = ReadComponentStream(bytes);
    if (IsSoundArchive(stream)) {
        TWaveCollection waves;
        waves.LoadFromMemory(bytes);
        for (int i = 0; i < waves.Count(); ++i) {
            const auto& w = waves[i];
            const auto& f = w.Format();
            std::printf("%d %s looped=%s maxplaying=%d format=%d %dch %dHz %dbit length=%ums\n", i, w.Name().c_str(),
                        w.Looped ? "yes" : "no", w.MaxPlayingCount, f.formatTag, f.channels, f.rate, f.bits,
                        f.LengthMs());
        }
        return 0;
    }
    TPictureCollection images;
    images.LoadFromMemory(bytes);
    const auto classes = GraphicClasses(stream);
    for (int i = 0; i < images.Count(); ++i) {
        const auto& item = images[i];
        // The key is printed low byte first, the same R,G,B order ParseKey packs, so a listed key
        // can be reused as a manifest key= option.
        const uint32_t c = item.TransparentColor();
        std::printf("%d %s %s %dx%d pattern=%dx%d patterns=%zu transparent=%s key=%u,%u,%u\n", i, item.Name().c_str(),
                    i < static_cast<int>(classes.size()) ? classes[i].c_str() : "-", item.Picture().width,
                    item.Picture().height, item.Width(), item.Height(), item.PatternGrid().size(),
                    item.Transparent() ? "yes" : "no", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    }
    return 0;
}

int Extract(const std::string& path, const std::string& dir) {
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    const TComponentStream stream = ReadComponentStream(bytes);
    // The directory is created before any item is written; an existing directory is left as it is.
    std::filesystem::create_directories(dir);
    if (IsSoundArchive(stream)) {
        TWaveCollection waves;
        waves.LoadFromMemory(bytes);
        for (int i = 0; i < waves.Count(); ++i)
            WriteWholeFile((std::filesystem::path(dir) / (FileNameFor(waves[i].Name(), i) + ".wav")).string(),
                           waves[i].RiffWave());
        return 0;
    }
    TPictureCollection images;
    images.LoadFromMemory(bytes);
    for (int i = 0; i < images.Count(); ++i) {
        // Images without pixel data are reported on stderr and skipped, and extraction still
        // returns 0.
        if (images[i].Picture().Empty()) {
            std::fprintf(stderr, "velmar-dxg: image %d (%s) has no picture; skipped\n", i, images[i].Name().c_str());
            continue;
        }
        WritePng((std::filesystem::path(dir) / (FileNameFor(images[i].Name(), i) + ".png")).string(),
                 images[i].Picture());
    }
    return 0;
}

// ReadManifest already rejects a mix, so sounds present means a wave archive. Otherwise an image
// archive is built, which includes an empty manifest producing an empty picture collection.
int Pack(const std::string& manifestPath, const std::string& out) {
    const dxg::Manifest manifest = dxg::ReadManifest(manifestPath);
    if (!manifest.sounds.empty()) {
        TWaveCollection waves;
        for (const auto& s : manifest.sounds) {
            TWaveCollectionItem& item = waves.Add();
            item.SetName(s.name);
            item.Looped = s.looped;
            item.MaxPlayingCount = s.maxPlaying;
            try {
                // Errors from reading or accepting the wave are prefixed with the sound's file
                // path.
                item.SetRiffWave(ReadWholeFile(s.file));
            } catch (const std::exception& e) {
                throw std::runtime_error(s.file + ": " + e.what());
            }
        }
        waves.SaveToFile(out);
        return 0;
    }
    TPictureCollection images;
    for (const auto& m : manifest.images) {
        TPictureCollectionItem& item = images.Add();
        item.SetName(m.name);
        item.SetPicture(ReadPng(m.file));
        item.SetPatternWidth(m.patternWidth);
        item.SetPatternHeight(m.patternHeight);
        item.SetSkipWidth(m.skipWidth);
        item.SetSkipHeight(m.skipHeight);
        item.SetTransparent(m.transparent);
        item.SetTransparentColor(m.transparentColor);
        item.SetSystemMemory(m.systemMemory);
    }
    images.SaveToFile(out);
    return 0;
}

int Sheet(const std::string& path, const std::string& out) {
    TPictureCollection images;
    images.LoadFromFile(path);
    WritePng(out, dxg::MakeContactSheet(images));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // argv[0] is dropped, so args[0] is the command word.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::cout << kUsage << dxg::kManifestHelp;
        // A bare invocation exits with 2 like any usage error; an explicit help request exits with
        // 0.
        return args.empty() ? 2 : 0;
    }
    try {
        // Each command needs its exact argument count; a wrong count or unknown command falls
        // through to the usage text on stderr.
        if (args[0] == "list" && args.size() == 2) return List(args[1]);
        if (args[0] == "extract" && args.size() == 3) return Extract(args[1], args[2]);
        if (args[0] == "pack" && args.size() == 3) return Pack(args[1], args[2]);
        if (args[0] == "sheet" && args.size() == 3) return Sheet(args[1], args[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmar-dxg: %s\n", e.what());
        return 1;
    }
    std::cerr << kUsage << dxg::kManifestHelp;
    return 2;
}
