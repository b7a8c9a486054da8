// The pack manifest: one line per image or sound of the archive to build.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmar::dxg {

struct ManifestImage {
    std::string name;
    std::string file;  // resolved against the manifest's folder
    int patternWidth = 0, patternHeight = 0;
    int skipWidth = 0, skipHeight = 0;
    bool transparent = true;
    uint32_t transparentColor = 0;  // TColor, 0x00BBGGRR
    bool systemMemory = false;
};

struct ManifestSound {
    std::string name;
    std::string file;
    bool looped = false;
    int maxPlaying = 0;
};

struct Manifest {
    std::vector<ManifestImage> images;
    std::vector<ManifestSound> sounds;
};

// std::runtime_error "MANIFEST:LINE: what" for anything it cannot read.
Manifest ReadManifest(const std::string& path);

extern const char* const kManifestHelp;

}  // namespace velmar::dxg
