// puzzle<NN>.sav: decoding, and writing back what was decoded.
#include "FuzzInput.h"
#include "records/SlotFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return velmar::fuzz::Expect([&] {
        const velmar::SavedGame game = velmar::DecodeSavedGame(std::span<const uint8_t>(data, size));
        (void)velmar::EncodeSavedGame(game);
    });
}
