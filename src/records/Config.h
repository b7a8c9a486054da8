// The configuration file velmar.cfg: settings, slot names and high scores.
//
// Layout (little-endian, no padding): "VLMR", version 256 as 2 bytes, one
// byte per option of ConfigOptions (core/Settings.h) in its order
// (RotatePieces, GridSizeCode, MusicOn, MusicVolume, SoundsOn, SoundsVolume;
// a volume as its low byte), the eight slot names as short
// strings, then ten high-score records: PlayerName and PictureName as short
// strings, Pieces (1 byte), TimeMs (4 bytes), Score (2 bytes).
//
// The file is written (through the form's BackgroundWriter) as soon as a
// setting, a slot name or a score changes, not only when the game is left,
// and then holds only what the player confirmed (ConfirmedConfigBytes).
//
// Fallbacks: a missing file gives the first-installed settings (every slot
// "Empty Slot", empty scores, the mixer's volumes); the file is written at
// once. A file that ends early keeps what was read in full (a high-score
// record counts only when complete) and the first-installed values for the
// rest; it is renamed aside as velmar.cfg.damaged (velmar.cfg.damaged.1 and
// on when earlier ones are there) and the player is told with a notice.
// Bytes after the layout are not read. A file that is not a regular file (a
// named pipe, a folder) is refused unread, as damaged. An option outside
// its bounds (a grid-size code outside 1..6) is brought into them. Magic and
// version are not checked.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmar {

class GameContext;
struct Settings;
struct RecordsState;

constexpr const char* ConfigFileName = "velmar.cfg";
constexpr const char* DamagedConfigSuffix = ".damaged";
constexpr const char* EmptySlotName = "Empty Slot";

// Slot names "Empty Slot", empty high-score table; the settings are left alone.
void SetFirstInstalledRecords(RecordsState& records);

// Reads the layout into the values; false when the data ended early.
bool ReadConfig(std::string_view bytes, Settings& settings, RecordsState& records);
// No configuration layout comes near this (about 7 KB at most): only this
// much of a file is read, and whatever follows the layout is ignored.
constexpr size_t MaxConfigBytes = size_t{1} << 20;
// The file's bytes for these values.
std::string ConfigBytes(const Settings& settings, const RecordsState& records);

// The file's bytes for what the player has confirmed: on the options screen
// the options as they were when it opened, on the save screen the slot
// names as they stand with the saves made there (no name half typed).
std::string ConfirmedConfigBytes(const GameContext& form);

void LoadConfig(GameContext& form);
// Hands the file to the writer when its bytes differ from those last handed
// over (or read at start).
void KeepConfig(GameContext& form);
// Writes the file whatever it holds and returns once it is on the disk.
void SaveConfig(GameContext& form);

}  // namespace velmar
