// The DIB decoder behind the archive's pictures, and the BMP file reader.
#include "FuzzInput.h"
#include "display/Dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    velmar::fuzz::Expect([&] { (void)velmar::DecodeDib(data, size); });
    return velmar::fuzz::Expect([&] { (void)velmar::DecodeBmpFile(data, size); });
}
