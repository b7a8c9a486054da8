// resume.sav: decoding the slot part and the block, and writing back what
// was decoded.
#include "FuzzInput.h"
#include "records/ResumeFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return velmar::fuzz::Expect([&] {
        const velmar::ResumedGame game = velmar::DecodeResumedGame(std::span<const uint8_t>(data, size));
        (void)velmar::EncodeResumedGame(game);
    });
}
