// The player's options, kept in velmar.cfg (records/Config.h has its layout).
//
// Each option is a field of Settings and one row of ConfigOptions, both here
// and nowhere else: the field's initial value is the option's default (the
// value the shipped velmar.cfg holds, assets/config/make_config.py reads it
// from this file), the row gives its name (also its field in the state dump),
// its bounds, and whether the options screen changes it. velmar.cfg keeps the
// options as one byte each, in the order of the rows, so a row is never added
// here: the game's further settings go to settings.ini (records/SettingsFile.h).
#pragma once

#include <array>
#include <cstdint>
#include <variant>

namespace velmar {

struct Settings {
    bool RotatePieces = false;
    uint8_t GridSizeCode = 1;  // pieces per side = code + 2
    bool MusicOn = true;
    uint16_t MusicVolume = 176;  // the mixer's volume is read over it at start
    bool SoundsOn = true;
    uint16_t SoundsVolume = 200;
};

struct ConfigOption {
    const char* name;
    std::variant<bool Settings::*, uint8_t Settings::*, uint16_t Settings::*> field;
    int32_t min;
    int32_t max;
    // Changed on the options screen, where only OK keeps it: until then the
    // file holds, and Back gives back, the value it had when the screen opened.
    bool keptOnOk;
};

inline constexpr std::array ConfigOptions{
    ConfigOption{"RotatePieces", &Settings::RotatePieces, 0, 1, true},
    ConfigOption{"GridSizeCode", &Settings::GridSizeCode, 1, 6, false},
    ConfigOption{"MusicOn", &Settings::MusicOn, 0, 1, true},
    ConfigOption{"MusicVolume", &Settings::MusicVolume, 0, 255, true},
    ConfigOption{"SoundsOn", &Settings::SoundsOn, 0, 1, true},
    ConfigOption{"SoundsVolume", &Settings::SoundsVolume, 0, 255, true},
};

// The option's value as a number (a switch is 0 or 1).
int32_t OptionValue(const Settings& settings, const ConfigOption& option);
// Sets the option: a switch is on for any value but 0, a number is held to
// the option's bounds.
void SetOption(Settings& settings, const ConfigOption& option, int32_t value);
// The options the options screen keeps only on OK take their values from
// `confirmed`; the others stay.
void TakeOptionsKeptOnOk(Settings& settings, const Settings& confirmed);

}  // namespace velmar
