/*
 * Reads and writes settings.ini as text lines, keeping every line it read so that notes and
 * unknown keys survive a rewrite. ReadSettings starts from every row's default, then parses each
 * "key = value" line through RowFor and ParseValue and stores the value with Store. SettingsBytes
 * goes the other way: it puts each known key's current value back into its own line and appends
 * any row that no line named. LoadSettingsFile fills form.preferences and keeps both the lines and
 * the raw text. KeepSettingsFile later compares freshly built bytes with that kept text and hands
 * them to the writer only when they differ.
 */
#include "records/SettingsFile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <optional>

#include "core/FileUtil.h"
#include "core/Screen.h"
#include "ui/BackgroundWriter.h"
#include "ui/GameContext.h"
#include "ui/Notice.h"

namespace velmar {

namespace {

// Indexed by value minus the row's min, so the words must follow the values from LookSharp to
// LookClassic in order.
constexpr const char* kLooks[] = {"sharp", "classic"};

// Keys are lowercase because RowFor compares them with the lowercased key it read.
const std::array<SettingRow, 2> kRows{{
    {"repeat_music", 0, 0, 1, &Preferences::RepeatMusic, "A track that has ended starts again (on or off)."},
    {"look", Preferences::LookSharp, Preferences::LookSharp, Preferences::LookClassic, &Preferences::Look,
     "The board drawn sharp at the screen's resolution, or classic (800x600, 16-bit colour); read at start.", kLooks},
}};

// Used as the only line of a file that had no lines at all, above the rows SettingsBytes appends.
constexpr std::string_view kHeader =
    "# Velmar 4000 settings: one \"key = value\" a line; lines beginning with # are notes.";

std::string_view Trim(std::string_view s) {
    // Newline is not in the set because lines have already been split at it.
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast keeps bytes above 127 from reaching tolower as negative values.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool IsNote(std::string_view line) {
    line = Trim(line);
    // A line starting with '[', such as a section heading, is kept as a note rather than counted
    // as bad.
    return line.empty() || line.front() == '#' || line.front() == ';' || line.front() == '[';
}

struct KeyValue {
    std::string_view key;
    std::string_view value;
};

std::optional<KeyValue> SplitLine(std::string_view line) {
    // The split is at the first '=', so a value may itself hold '=': "a = b = c" gives key "a" and
    // value "b = c".
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    KeyValue kv{Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))};
    // An empty key makes the line bad even though it has an '='.
    if (kv.key.empty()) return std::nullopt;
    return kv;
}

const SettingRow* RowFor(std::string_view key) {
    // Matching ignores case, so "Repeat_Music" finds the repeat_music row.
    const std::string lower = Lower(key);
    for (const SettingRow& row : kRows)
        if (lower == row.key) return &row;
    return nullptr;
}

std::optional<int32_t> ParseValue(const SettingRow& row, std::string_view text) {
    int32_t value = 0;
    // Named values are tried before the yes/no words. For look, "Classic" gives LookClassic, and
    // "2" is rejected because it is not a word.
    if (row.words != nullptr) {
        const std::string word = Lower(text);
        for (int32_t v = row.min; v <= row.max; ++v)
            if (word == row.words[v - row.min]) return v;
        return std::nullopt;
    }
    if (std::holds_alternative<bool Preferences::*>(row.field)) {
        const std::string word = Lower(text);
        if (word == "on" || word == "yes" || word == "true" || word == "1") return 1;
        if (word == "off" || word == "no" || word == "false" || word == "0") return 0;
        return std::nullopt;
    }
    // The whole text must be a number, so "12x" or an empty value fails, as does any number
    // outside min..max.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < row.min || value > row.max) return std::nullopt;
    return value;
}

void Store(Preferences& values, const SettingRow& row, int32_t value) {
    std::visit(
        [&](auto field) {
            using Field = std::remove_reference_t<decltype(values.*field)>;
            // A yes/no field takes any non-zero value as true.
            values.*field = static_cast<Field>(value);
        },
        row.field);
}

// Named values are written as their word, yes/no fields as on or off, and numbers in decimal: the
// same forms ParseValue reads back.
std::string ValueText(const Preferences& values, const SettingRow& row) {
    if (row.words != nullptr) return row.words[values.*std::get<int32_t Preferences::*>(row.field) - row.min];
    if (const auto* flag = std::get_if<bool Preferences::*>(&row.field)) return values.**flag ? "on" : "off";
    return std::to_string(values.*std::get<int32_t Preferences::*>(row.field));
}

std::string KeyLine(const Preferences& values, const SettingRow& row) {
    return std::string(row.key) + " = " + ValueText(values, row);
}

}  // namespace

std::span<const SettingRow> SettingRows() { return kRows; }

std::string SettingDumpName(const SettingRow& row) {
    std::string name;
    bool wordStart = true;
    for (const char c : std::string_view(row.key)) {
        if (c == '_') {
            wordStart = true;
            continue;
        }
        // Underscores are dropped, and the letter after each one is capitalised, as is the first
        // letter: "look" gives "Look".
        name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        wordStart = false;
    }
    return name;
}

SettingsRead ReadSettings(std::string_view text) {
    SettingsRead read;
    // Defaults go in first, so a key missing from the text keeps its default and each line
    // overrides only its own field.
    for (const SettingRow& row : kRows) Store(read.values, row, row.defaultValue);
    size_t start = 0;
    // Text that ends in a newline adds no empty last line, because the loop stops once start
    // reaches the end; a last line without a newline is still read.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Every carriage return before the line end goes (an editor's "\r\r\n"
        // included), so a line written back reads back the same.
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Every line is kept, notes and bad lines included, so that SettingsBytes can write it
        // back.
        read.lines.emplace_back(line);
        start = end + 1;
        if (IsNote(line)) continue;
        const auto kv = SplitLine(line);
        bool good = kv.has_value();
        if (good) {
            // A well-formed line with an unknown key stays good and is only kept. A known key that
            // repeats is stored again, so its last value wins.
            if (const SettingRow* row = RowFor(kv->key)) {
                const auto value = ParseValue(*row, kv->value);
                if (value)
                    Store(read.values, *row, *value);
                else
                    good = false;
            }
        }
        if (!good) {
            ++read.badLines;
            // Set after the line was added, so the number is 1-based: a bad third line gives 3.
            if (read.firstBadLine == 0) read.firstBadLine = static_cast<int>(read.lines.size());
        }
    }
    return read;
}

std::string SettingsBytes(const Preferences& values, const std::vector<std::string>& lines) {
    std::string out;
    std::vector<bool> written(kRows.size(), false);
    std::vector<std::string> body = lines;
    if (body.empty()) body.emplace_back(kHeader);
    for (const std::string& line : body) {
        const SettingRow* row = nullptr;
        if (!IsNote(line))
            if (const auto kv = SplitLine(line)) row = RowFor(kv->key);
        // A known key's line is rewritten as "key = value" with the row's lowercase key, whatever
        // spacing or case it had. Each repeat of the key gets the same current value.
        if (row) {
            out += KeyLine(values, *row);
            written[static_cast<size_t>(row - kRows.data())] = true;
        } else {
            out += line;
        }
        out += '\n';
    }
    // Rows that no line named are appended in table order, each under "# " and its note.
    for (size_t i = 0; i < kRows.size(); ++i) {
        if (written[i]) continue;
        out += "# ";
        out += kRows[i].note;
        out += '\n';
        out += KeyLine(values, kRows[i]);
        out += '\n';
    }
    return out;
}

bool SetSetting(Preferences& values, std::string_view key, std::string_view value) {
    const SettingRow* row = RowFor(Trim(key));
    if (!row) return false;
    const auto parsed = ParseValue(*row, Trim(value));
    if (!parsed) return false;
    Store(values, *row, *parsed);
    return true;
}

void LoadSettingsFile(GameContext& form) {
    const std::string path = form.shell.Paths.config + SettingsFileName;
    std::vector<uint8_t> raw;
    const FileRead result = ReadFileBytes(path, MaxSettingsBytes, raw);
    form.keeping.SettingsLines.clear();
    form.keeping.SettingsKept.clear();
    // SettingsKept stays empty here, so the first KeepSettingsFile call finds the bytes different
    // and writes a new file.
    if (result == FileRead::CannotOpen) {
        form.preferences = ReadSettings("").values;
        return;  // made at once by KeepSettingsFile
    }
    if (result != FileRead::Done) {
        // Unreadable or far too large: moved aside (beside earlier copies,
        // never through a link), and a fresh one is made.
        SetAsideDamaged(path, DamagedSettingsSuffix);
        form.preferences = ReadSettings("").values;
        ShowNotice(form, std::string("The file ") + SettingsFileName + " could not be read; defaults are used.");
        return;
    }
    const std::string text(raw.begin(), raw.end());
    SettingsRead read = ReadSettings(text);
    form.preferences = read.values;
    form.keeping.SettingsLines = std::move(read.lines);
    // The raw text is kept, not the rebuilt bytes. A file that differs from what SettingsBytes
    // would make, for example in spacing, is therefore rewritten once by KeepSettingsFile.
    form.keeping.SettingsKept = text;
    if (read.badLines > 0)
        ShowNotice(form, std::string(SettingsFileName) + ": line " + std::to_string(read.firstBadLine) +
                             (read.badLines > 1 ? " and others were" : " was") + " not understood and left out.");
}

void KeepSettingsFile(GameContext& form) {
    // On the options screen only OK makes the settings the player tries kept.
    const Preferences& confirmed =
        form.shell.CurrentScreen == Screen::Options ? form.menu.PreferencesBackup : form.preferences;
    // Built on every call; only the comparison with SettingsKept keeps an unchanged file from
    // being written again.
    std::string bytes = SettingsBytes(confirmed, form.keeping.SettingsLines);
    // When files are not kept, SettingsKept is left alone, so nothing is recorded as handed over.
    if (!form.shell.KeepsFiles || bytes == form.keeping.SettingsKept) return;
    // Updated before the hand-over, so the next call compares against the bytes just given to the
    // writer.
    form.keeping.SettingsKept = bytes;
    form.writer->Write(form.shell.Paths.config + SettingsFileName, std::move(bytes));
}

}  // namespace velmar
