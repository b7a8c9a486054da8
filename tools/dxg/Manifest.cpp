/*
 * Reads a pack manifest into separate lists of image and sound entries. Each line is split on
 * whitespace, and blank lines and lines whose first word starts with '#' are skipped. The first
 * word picks the entry kind, the second and third give the name and the file, and the file is
 * resolved against the manifest's folder. The remaining words are key=value options, handled by
 * the Parse helpers, which throw std::runtime_error on bad input. The loop catches these errors
 * and prefixes them with path and line number; once every line is read, an archive that mixes
 * images and sounds is rejected.
 */
#include "Manifest.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace velmar::dxg {

const char* const kManifestHelp =
    "# velmar-dxg manifest; blank lines and lines starting with # are ignored.\n"
    "# Paths are relative to the manifest's folder. One archive holds only images or only sounds.\n"
    "image NAME FILE.png [pattern=WxH] [skip=WxH] [transparent=yes|no] [key=R,G,B] [systemmemory=yes]\n"
    "sound NAME FILE.wav [looped=yes] [maxplaying=N]\n";

namespace {

// Accepts only a whole decimal string inside [low, high]. For "12x", stol stops with used=2, which
// is not 3, so it is rejected. When stol throws (no digits, out of long range), used is reset to 0
// so the same error is raised. An empty string also gives used 0, which equals its size, so the
// explicit empty test is what rejects it.
int ParseInt(const std::string& text, int low, int high, const std::string& what) {
    size_t used = 0;
    long value = 0;
    try {
        value = std::stol(text, &used, 10);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || text.empty() || value < low || value > high)
        throw std::runtime_error("bad " + what + " '" + text + "'");
    return static_cast<int>(value);
}

bool ParseYesNo(const std::string& text, const std::string& what) {
    if (text == "yes") return true;
    if (text == "no") return false;
    throw std::runtime_error("bad " + what + " '" + text + "' (yes or no)");
}

// Splits at the first 'x', so "32x16" gives w=32 and h=16. "32x16x2" fails because "16x2" is not a
// whole number.
void ParseSize(const std::string& text, int& w, int& h, const std::string& what) {
    const size_t x = text.find('x');
    if (x == std::string::npos) throw std::runtime_error("bad " + what + " '" + text + "' (WxH)");
    w = ParseInt(text.substr(0, x), 0, 65535, what);
    h = ParseInt(text.substr(x + 1), 0, 65535, what);
}

// Needs exactly three comma-separated values, each 0..255, packed with the first in the lowest
// byte: "255,128,0" gives 0x0080FF. The n==3 test before storing keeps a fourth part from writing
// past channels.
uint32_t ParseKey(const std::string& text) {
    std::stringstream parts(text);
    std::string part;
    uint32_t channels[3];
    int n = 0;
    while (std::getline(parts, part, ',')) {
        if (n == 3) throw std::runtime_error("bad key '" + text + "' (R,G,B)");
        channels[n++] = static_cast<uint32_t>(ParseInt(part, 0, 255, "key"));
    }
    if (n != 3) throw std::runtime_error("bad key '" + text + "' (R,G,B)");
    return channels[0] | (channels[1] << 8) | (channels[2] << 16);
}

}  // namespace

Manifest ReadManifest(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("Cannot open file " + path);
    // An empty parent path (a bare file name) leaves entry files relative to the current
    // directory, as the manifest itself is.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    Manifest manifest;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Dropping a trailing '\r' lets manifests with CRLF line ends parse the same as LF ones.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        // w[0] is never empty here because >> only yields non-empty words. A '#' later in a line
        // is not a comment; it ends up as an unknown option.
        if (w.empty() || w[0][0] == '#') continue;
        try {
            if (w[0] != "image" && w[0] != "sound") throw std::runtime_error("unknown entry '" + w[0] + "'");
            if (w.size() < 3) throw std::runtime_error(w[0] + " needs a NAME and a FILE");
            if (w[1].size() > 255) throw std::runtime_error("name longer than 255 characters");
            const std::string file = (folder / w[2]).string();
            if (w[0] == "image") {
                ManifestImage image;
                image.name = w[1];
                image.file = file;
                for (size_t i = 3; i < w.size(); ++i) {
                    // A word without '=' gets an empty value, which every option parser rejects. A
                    // repeated option simply overwrites the earlier value.
                    const size_t eq = w[i].find('=');
                    const std::string key = w[i].substr(0, eq);
                    const std::string value = eq == std::string::npos ? "" : w[i].substr(eq + 1);
                    if (key == "pattern")
                        ParseSize(value, image.patternWidth, image.patternHeight, "pattern");
                    else if (key == "skip")
                        ParseSize(value, image.skipWidth, image.skipHeight, "skip");
                    else if (key == "transparent")
                        image.transparent = ParseYesNo(value, "transparent");
                    else if (key == "key")
                        image.transparentColor = ParseKey(value);
                    else if (key == "systemmemory")
                        image.systemMemory = ParseYesNo(value, "systemmemory");
                    else
                        throw std::runtime_error("unknown image option '" + w[i] + "'");
                }
                manifest.images.push_back(image);
            } else {
                ManifestSound sound;
                sound.name = w[1];
                sound.file = file;
                for (size_t i = 3; i < w.size(); ++i) {
                    const size_t eq = w[i].find('=');
                    const std::string key = w[i].substr(0, eq);
                    const std::string value = eq == std::string::npos ? "" : w[i].substr(eq + 1);
                    if (key == "looped")
                        sound.looped = ParseYesNo(value, "looped");
                    else if (key == "maxplaying")
                        sound.maxPlaying = ParseInt(value, 0, 1000000, "maxplaying");
                    else
                        throw std::runtime_error("unknown sound option '" + w[i] + "'");
                }
                manifest.sounds.push_back(sound);
            }
        } catch (const std::runtime_error& e) {
            // Only the innermost message is kept, so errors read "MANIFEST:LINE: what" as
            // Manifest.h describes.
            throw std::runtime_error(path + ":" + std::to_string(number) + ": " + e.what());
        }
    }
    // Checked after all lines are read, so this error carries the path but no line number.
    if (!manifest.images.empty() && !manifest.sounds.empty())
        throw std::runtime_error(path + ": one archive holds only images or only sounds");
    return manifest;
}

}  // namespace velmar::dxg
