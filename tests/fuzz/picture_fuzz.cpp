// Players' pictures of every format the game opens, with their EXIF blocks:
// fitted to the board and made into thumbnails. An input that starts with no
// format's signature is given one (its first byte chooses which), so the
// mutations reach every format's decoder, a new one's too.
#include <vector>

#include "FuzzInput.h"
#include "display/PictureFormats.h"
#include "display/PictureLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    if (size > 0 && velmar::FormatOfBytes(data, size) == nullptr) {
        const auto formats = velmar::PictureFormats();
        const std::string_view signature = formats[data[0] % formats.size()].signature;
        bytes.assign(signature.begin(), signature.end());
        bytes.insert(bytes.end(), data + 1, data + size);
    }
    velmar::fuzz::Expect([&] { (void)velmar::DecodeFittedPicture(bytes.data(), bytes.size(), 640, 480); });
    return velmar::fuzz::Expect([&] { (void)velmar::DecodeThumbnailSource(bytes.data(), bytes.size(), 128, 128); });
}
