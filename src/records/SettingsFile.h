// settings.ini: the game's own settings beside velmar.cfg, whose layout
// stays as it is. One "key = value" a line; '#' or ';' begins a note.
//
// Each setting is one row of SettingRows() (key, default, bounds, the field
// of Preferences it fills; the state dump names it after its key), so a new
// setting is a field and a row.
//
// Read tolerantly: lines the game does not understand and keys it does not
// know are kept and written back as they were; a key that is missing takes
// its default; a line that is neither a note nor "key = value", or a value
// out of its bounds, is ignored and the player is told once. The file is
// written (through the form's BackgroundWriter, atomically) whenever what it
// should hold differs from what it holds, so a missing file is made at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/Preferences.h"

namespace velmar {

class GameContext;

constexpr const char* SettingsFileName = "settings.ini";
constexpr const char* DamagedSettingsSuffix = ".damaged";
// A settings file is a few lines: anything larger is taken as damaged.
constexpr size_t MaxSettingsBytes = size_t{64} << 10;

struct SettingRow {
    const char* key;
    int32_t defaultValue;
    int32_t min;
    int32_t max;
    // A yes/no setting is written "on" or "off" (and read from on/off,
    // yes/no, true/false, 1/0); a number is written in decimal.
    std::variant<bool Preferences::*, int32_t Preferences::*> field;
    const char* note;  // written above the key when the game adds it
    // A setting of named values: the name of each value from min to max,
    // written and read in place of the number.
    const char* const* words = nullptr;
};

std::span<const SettingRow> SettingRows();
// The setting's field in the state dump: its key in words run together,
// each capitalised ("repeat_music" is "RepeatMusic").
std::string SettingDumpName(const SettingRow& row);

struct SettingsRead {
    Preferences values;
    std::vector<std::string> lines;  // every line as read, without its line end
    int badLines = 0;
    int firstBadLine = 0;  // 1-based; 0 when none
};

// Values from the text; missing keys take their defaults.
SettingsRead ReadSettings(std::string_view text);
// The text for these values: the lines read, with each known key's value
// put in, then the keys they lack (each under its note).
std::string SettingsBytes(const Preferences& values, const std::vector<std::string>& lines);
// Sets one setting from its text as the file would; false for an unknown
// key or a value the row does not take.
bool SetSetting(Preferences& values, std::string_view key, std::string_view value);

void LoadSettingsFile(GameContext& form);
// Hands the file to the writer when its bytes differ from those last handed
// over (or read at start): called after every pass of the frame loop, so a
// setting changed in play reaches the disk at once; on the options screen
// the file holds the settings as the screen found them until OK.
void KeepSettingsFile(GameContext& form);

}  // namespace velmar
