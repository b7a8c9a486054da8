// The sound archive (sounds.dxg): the same container holding RIFF WAVE sounds.
#include <vector>

#include "FuzzInput.h"
#include "display/WaveCollection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return velmar::fuzz::Expect([&] {
        velmar::TWaveCollection waves;
        waves.LoadFromMemory(std::vector<uint8_t>(data, data + size));
    });
}
