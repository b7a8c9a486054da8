// Puzzle pictures and their thumbnails from the Images folder.
#include "FuzzInput.h"
#include "display/Jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    velmar::fuzz::Expect([&] { (void)velmar::DecodeJpeg(data, size); });
    return velmar::fuzz::Expect([&] { (void)velmar::DecodeJpegScaled(data, size, 8); });
}
