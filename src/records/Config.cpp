#include "records/Config.h"

#include <algorithm>
#include <vector>

#include "core/ByteReader.h"
#include "core/ByteWriter.h"
#include "core/FileUtil.h"
#include "core/Screen.h"
#include "ui/BackgroundWriter.h"
#include "ui/GameContext.h"
#include "ui/Notice.h"

namespace velmar {

void SetFirstInstalledRecords(RecordsState& records) {
    for (size_t i = 1; i <= 8; ++i) records.SlotNames[i] = EmptySlotName;
    records.HighScores = {};
}

namespace {

[[noreturn]] void ConfigEnded() { throw InOutError("Read beyond end of file"); }

// The file's layout as text (what follows it is left unread); empty with
// false when it cannot be read at all.
bool ReadConfigFile(const std::string& path, FileRead& result, std::string& bytes) {
    std::vector<uint8_t> raw;
    result = ReadFileStart(path, MaxConfigBytes, raw);
    bytes.assign(raw.begin(), raw.end());
    return result == FileRead::Done;
}

}  // namespace

bool ReadConfig(std::string_view bytes, Settings& settings, RecordsState& records) {
    ByteReader in(bytes, ConfigEnded);
    try {
        in.Skip(4);      // magic
        (void)in.U16();  // version: files of other versions are read alike
        for (const ConfigOption& option : ConfigOptions) SetOption(settings, option, in.U8());
        for (size_t i = 1; i <= 8; ++i) records.SlotNames[i] = in.ShortString();
        for (size_t i = 1; i <= 10; ++i) {
            HighScoreEntry entry;
            entry.PlayerName = in.ShortString();
            entry.PictureName = in.ShortString();
            entry.Pieces = in.U8();
            entry.TimeMs = in.U32();
            entry.Score = in.U16();
            records.HighScores[i] = std::move(entry);
        }
    } catch (const InOutError&) {
        return false;
    }
    return true;
}

std::string ConfigBytes(const Settings& settings, const RecordsState& records) {
    ByteWriter out;
    out.Chars("VLMR");
    out.U16(256);
    for (const ConfigOption& option : ConfigOptions) out.U8(static_cast<uint8_t>(OptionValue(settings, option) & 0xFF));
    for (size_t i = 1; i <= 8; ++i) out.ShortString(records.SlotNames[i]);
    for (size_t i = 1; i <= 10; ++i) {
        const auto& e = records.HighScores[i];
        out.ShortString(e.PlayerName);
        out.ShortString(e.PictureName);
        out.U8(e.Pieces);
        out.U32(e.TimeMs);
        out.U16(e.Score);
    }
    return out.TakeString();
}

namespace {

// The configuration a player starts with: the one shipped with the game's
// content, when the player's own lives elsewhere. It is only read.
void LoadFirstConfig(GameContext& form) {
    const auto& paths = form.shell.Paths;
    if (paths.content == paths.config) return;
    FileRead read;
    std::string bytes;
    Settings settings = form.settings;
    RecordsState records = form.records;
    if (ReadConfigFile(paths.content + ConfigFileName, read, bytes) && ReadConfig(bytes, settings, records)) {
        form.settings = settings;
        form.records = std::move(records);
    }
}

}  // namespace

void LoadConfig(GameContext& form) {
    SetFirstInstalledRecords(form.records);
    const std::string path = form.shell.Paths.config + ConfigFileName;
    FileRead read;
    std::string bytes;
    if (!ReadConfigFile(path, read, bytes) && read == FileRead::CannotOpen) {
        // First run: the file is written as soon as the game runs.
        LoadFirstConfig(form);
        return;
    }
    if (read == FileRead::Done && ReadConfig(bytes, form.settings, form.records)) {
        // What the file holds needs no writing until something changes.
        form.keeping.ConfigKept = ConfigBytes(form.settings, form.records);
        return;
    }
    // Keep the damaged file so that no high score is lost with it; the
    // writes that follow make a new one.
    const std::string kept = SetAsideDamaged(path, DamagedConfigSuffix);
    ShowNotice(form, kept.empty() ? std::string("The settings file was damaged; defaults are used.")
                                  : "The settings file was damaged; a copy is kept as " + kept + ".");
}

std::string ConfirmedConfigBytes(const GameContext& form) {
    Settings settings = form.settings;
    const RecordsState* records = &form.records;
    RecordsState named;
    switch (form.shell.CurrentScreen) {
    case Screen::Options:
        // Only OK makes the options the player tries the options kept.
        TakeOptionsKeptOnOk(settings, form.menu.Backup);
        break;
    case Screen::SaveGame:
        // A name being typed is kept once its save is made, not before.
        named = form.records;
        named.SlotNames = form.records.SlotNamesOnEntry;
        records = &named;
        break;
    default:
        break;
    }
    return ConfigBytes(settings, *records);
}

void KeepConfig(GameContext& form) {
    std::string bytes = ConfirmedConfigBytes(form);
    if (!form.shell.KeepsFiles || bytes == form.keeping.ConfigKept) return;
    form.keeping.ConfigKept = bytes;
    form.writer->Write(form.shell.Paths.config + ConfigFileName, std::move(bytes));
}

void SaveConfig(GameContext& form) {
    // The player was told at start that nothing can be kept.
    if (!form.shell.KeepsFiles) return;
    form.keeping.ConfigKept.clear();
    KeepConfig(form);
    form.writer->Flush();
}

}  // namespace velmar
