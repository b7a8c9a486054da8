/*
 * Reads, writes and copies options through the pointers to members in ConfigOptions, so each
 * function works on any row without naming its field. std::visit picks the field's type.
 */
#include "core/Settings.h"

#include <algorithm>
#include <type_traits>

namespace velmar {

int32_t OptionValue(const Settings& settings, const ConfigOption& option) {
    return std::visit([&](auto field) { return static_cast<int32_t>(settings.*field); }, option.field);
}

void SetOption(Settings& settings, const ConfigOption& option, int32_t value) {
    std::visit(
        [&](auto field) {
            using Value = std::remove_reference_t<decltype(settings.*field)>;
            // A switch is only on or off. Numbers are clamped before the cast, so 300 for
            // MusicVolume stores 255 and 0 for GridSizeCode stores 1.
            if constexpr (std::is_same_v<Value, bool>)
                settings.*field = value != 0;
            else
                settings.*field = static_cast<Value>(std::clamp(value, option.min, option.max));
        },
        option.field);
}

void TakeOptionsKeptOnOk(Settings& settings, const Settings& confirmed) {
    for (const ConfigOption& option : ConfigOptions)
        if (option.keptOnOk) std::visit([&](auto field) { settings.*field = confirmed.*field; }, option.field);
}

}  // namespace velmar
