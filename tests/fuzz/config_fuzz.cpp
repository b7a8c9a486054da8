// velmar.cfg: a damaged file must read as damaged, never as a crash.
#include <sstream>
#include <string>

#include "FuzzInput.h"
#include "core/Settings.h"
#include "menus/Config.h"
#include "core/RecordsState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return velmar::fuzz::Expect([&] {
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size), std::ios::binary);
        velmar::Settings settings;
        velmar::RecordsState records;
        if (velmar::ReadConfig(in, settings, records)) (void)velmar::ConfigBytes(settings, records);
    });
}
