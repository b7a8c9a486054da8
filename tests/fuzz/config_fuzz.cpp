// velmar.cfg: a damaged file must read as damaged, never as a crash.
#include <string_view>

#include "FuzzInput.h"
#include "core/RecordsState.h"
#include "core/Settings.h"
#include "records/Config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return velmar::fuzz::Expect([&] {
        velmar::Settings settings;
        velmar::RecordsState records;
        if (velmar::ReadConfig(std::string_view(reinterpret_cast<const char*>(data), size), settings, records))
            (void)velmar::ConfigBytes(settings, records);
    });
}
