/*
 * Writes small game archives for tests. MakeSilentWave builds a 44-byte RIFF header followed by
 * zeroed 16-bit mono samples at 22050 Hz. WriteArchives fills an image collection and a sound
 * collection with one item per name. It saves them as velmar.dxg and sounds.dxg in dir.
 */
#include "support/TestArchives.h"

#include "display/ImageList.h"
#include "display/WaveCollection.h"

namespace velmar::testing {

namespace {
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
void Put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
}  // namespace

std::vector<uint8_t> MakeSilentWave(int milliseconds) {
    const uint32_t rate = 22050;
    // Rounded down: 50 ms gives 22050 * 50 / 1000 = 1102 samples, so 2204 data bytes.
    const uint32_t samples = rate * static_cast<uint32_t>(milliseconds) / 1000;
    const uint32_t dataBytes = samples * 2;
    std::vector<uint8_t> v = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its first 8 bytes, so it is the 36 header bytes after them plus the
    // data.
    Put32(v, 36 + dataBytes);
    v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(v, 16);
    Put16(v, 1);
    Put16(v, 1);
    Put32(v, rate);
    // Byte rate and block align for one channel of 2-byte samples.
    Put32(v, rate * 2);
    Put16(v, 2);
    Put16(v, 16);
    v.insert(v.end(), {'d', 'a', 't', 'a'});
    Put32(v, dataBytes);
    v.resize(v.size() + dataBytes, 0);
    return v;
}

void WriteArchives(const std::string& dir, const std::vector<std::string>& imageNames,
                   const std::vector<std::string>& soundNames, int width, int height) {
    TPictureCollection images;
    uint32_t colour = 0x402010;
    for (const auto& name : imageNames) {
        auto& item = images.Add();
        item.SetName(name);
        PictureData picture;
        picture.width = width;
        picture.height = height;
        picture.pixels.assign(static_cast<size_t>(width * height), colour);
        // Each image's colour steps by 0x030507, so neighbouring images differ.
        colour += 0x030507;
        item.SetPicture(std::move(picture));
    }
    // dir is joined without a separator, so it must end with one, as TempDir::Str gives.
    images.SaveToFile(dir + "velmar.dxg");
    TWaveCollection sounds;
    for (const auto& name : soundNames) {
        auto& item = sounds.Add();
        item.SetName(name);
        item.SetRiffWave(MakeSilentWave());
    }
    sounds.SaveToFile(dir + "sounds.dxg");
}

}  // namespace velmar::testing
