// settings.ini: any text reads as values; what is written back reads as the
// same values and is written the same way again.
#include <string_view>

#include "FuzzInput.h"
#include "records/SettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return velmar::fuzz::Expect([&] {
        const velmar::SettingsRead read =
            velmar::ReadSettings(std::string_view(reinterpret_cast<const char*>(data), size));
        const std::string bytes = velmar::SettingsBytes(read.values, read.lines);
        const velmar::SettingsRead again = velmar::ReadSettings(bytes);
        if (again.values.RepeatMusic != read.values.RepeatMusic || again.values.Look != read.values.Look ||
            velmar::SettingsBytes(again.values, again.lines) != bytes)
            __builtin_trap();
    });
}
