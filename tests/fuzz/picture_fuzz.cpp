// Players' pictures, JPEG or PNG, with their EXIF blocks: fitted to the
// board and made into thumbnails.
#include "FuzzInput.h"
#include "display/PictureLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    velmar::fuzz::Expect([&] { (void)velmar::DecodeFittedPicture(data, size, 640, 480); });
    return velmar::fuzz::Expect([&] { (void)velmar::DecodeThumbnailSource(data, size, 128, 128); });
}
