// The image archive (velmar.dxg): header, component stream, DIB payloads.
#include <vector>

#include "FuzzInput.h"
#include "display/ImageList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return velmar::fuzz::Expect([&] {
        velmar::TDXImageList list;
        list.Items().LoadFromMemory(std::vector<uint8_t>(data, data + size));
    });
}
