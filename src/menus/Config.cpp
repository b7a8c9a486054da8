/*
 * Reads and writes the configuration file as one fixed little-endian layout: the settings, slot
 * names 1 to 8 and high-score entries 1 to 10. LoadConfig clears the records, then reads the
 * player's file, falls back to the content folder's copy when there is none, and keeps a copy of a
 * damaged one. ConfigBytes writes exactly what ReadConfig parses. keeping.ConfigKept holds the
 * last bytes read or queued, so KeepConfig passes only changed bytes to the background writer.
 */
#include "menus/Config.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/MainForm.h"
#include "menus/BackgroundWriter.h"
#include "menus/BrennoUtil.h"
#include "menus/Notice.h"

namespace velmar {

// A missing or short file still leaves slots 1 to 8 named and every high score value-initialized.
void SetFirstInstalledRecords(RecordsState& records) {
    for (size_t i = 1; i <= 8; ++i) records.SlotNames[i] = EmptySlotName;
    records.HighScores = {};
}

// Fields must come in the order ConfigBytes writes them. A cut-short string returns false here,
// and a fixed-size read that runs out throws InOutError, caught below. In both cases the fields
// read so far are already stored.
bool ReadConfig(std::istream& in, Settings& settings, RecordsState& records) {
    try {
        char magic[4];
        ReadExact(in, magic, 4);
        (void)ReadU16(in);  // version: files of other versions are read alike
        settings.RotatePieces = ReadU8(in) != 0;
        // A stored code outside 1..6 is pulled in: 0 becomes 1, and 9 becomes 6.
        settings.GridSizeCode = std::clamp<uint8_t>(ReadU8(in), 1, 6);
        settings.MusicOn = ReadU8(in) != 0;
        settings.MusicVolume = ReadU8(in);
        settings.SoundsOn = ReadU8(in) != 0;
        settings.SoundsVolume = ReadU8(in);
        for (size_t i = 1; i <= 8; ++i)
            if (!ReadShortString(in, records.SlotNames[i])) return false;
        for (size_t i = 1; i <= 10; ++i) {
            HighScoreEntry entry;
            if (!ReadShortString(in, entry.PlayerName) || !ReadShortString(in, entry.PictureName)) return false;
            entry.Pieces = ReadU8(in);
            entry.TimeMs = ReadU32(in);
            entry.Score = ReadU16(in);
            records.HighScores[i] = std::move(entry);
        }
    } catch (const InOutError&) {
        return false;
    }
    return true;
}

std::string ConfigBytes(const Settings& settings, const RecordsState& records) {
    std::ostringstream out(std::ios::binary);
    out.write("VLMR", 4);
    WriteU16(out, 256);
    WriteU8(out, settings.RotatePieces ? 1 : 0);
    WriteU8(out, settings.GridSizeCode);
    WriteU8(out, settings.MusicOn ? 1 : 0);
    // Only the low byte is kept, so a volume of 300 is written as 44.
    WriteU8(out, static_cast<uint8_t>(settings.MusicVolume & 0xFF));
    WriteU8(out, settings.SoundsOn ? 1 : 0);
    WriteU8(out, static_cast<uint8_t>(settings.SoundsVolume & 0xFF));
    for (size_t i = 1; i <= 8; ++i) WriteShortString(out, records.SlotNames[i]);
    for (size_t i = 1; i <= 10; ++i) {
        const auto& e = records.HighScores[i];
        WriteShortString(out, e.PlayerName);
        WriteShortString(out, e.PictureName);
        WriteU8(out, e.Pieces);
        WriteU32(out, e.TimeMs);
        WriteU16(out, e.Score);
    }
    return out.str();
}

namespace {

// The configuration a player starts with: the one shipped with the game's
// content, when the player's own lives elsewhere. It is only read.
void LoadFirstConfig(TMainForm& form) {
    const auto& paths = form.shell.Paths;
    // In the same folder this is the file that just failed to open, so there is nothing else to
    // read.
    if (paths.content == paths.config) return;
    std::ifstream in(paths.content + ConfigFileName, std::ios::binary);
    // The file is read into copies, so a damaged shipped file leaves the form's values untouched.
    Settings settings = form.settings;
    RecordsState records = form.records;
    if (in && ReadConfig(in, settings, records)) {
        form.settings = settings;
        form.records = std::move(records);
    }
}

}  // namespace

void LoadConfig(TMainForm& form) {
    SetFirstInstalledRecords(form.records);
    const std::string path = form.shell.Paths.config + ConfigFileName;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // First run: the file is written as soon as the game runs.
        LoadFirstConfig(form);
        return;
    }
    if (ReadConfig(in, form.settings, form.records)) {
        // What the file holds needs no writing until something changes.
        form.keeping.ConfigKept = ConfigBytes(form.settings, form.records);
        return;
    }
    in.close();
    // Keep the damaged file so that no high score is lost with it.
    std::error_code ec;
    // The error_code overload reports a failed copy instead of throwing. The notice then leaves
    // out the copy's name.
    std::filesystem::copy_file(path, path + DamagedConfigSuffix,
                               std::filesystem::copy_options::overwrite_existing, ec);
    ShowNotice(form, ec ? std::string("The settings file was damaged; defaults are used.")
                            : std::string("The settings file was damaged; a copy is kept as ") + ConfigFileName +
                                  DamagedConfigSuffix + ".");
}

void KeepConfig(TMainForm& form) {
    std::string bytes = ConfigBytes(form.settings, form.records);
    // ConfigKept is updated before the write is queued, so the same bytes are never queued twice.
    if (!form.shell.KeepsFiles || bytes == form.keeping.ConfigKept) return;
    form.keeping.ConfigKept = bytes;
    form.writer->Write(form.shell.Paths.config + ConfigFileName, std::move(bytes));
}

void SaveConfig(TMainForm& form) {
    // The player was told at start that nothing can be kept.
    if (!form.shell.KeepsFiles) return;
    // The built bytes always start with four magic bytes, so they can never equal an empty
    // ConfigKept. KeepConfig therefore always queues before the flush.
    form.keeping.ConfigKept.clear();
    KeepConfig(form);
    form.writer->Flush();
}

}  // namespace velmar
