/*
 * Builds one JSON object of the program-wide state by reading the form's parts directly, without
 * running any frames or events. The helper functions turn lists, the high-score table, the join
 * flags, the pieces and the unscaled images into JSON arrays. DumpState appends keys in the order
 * they are written, so a change of order changes every dump that is compared. The two render-scale
 * keys appear only under the sharp look.
 */
#include "drive/StateDump.h"

#include <map>
#include <set>
#include <type_traits>
#include <variant>

#include "app/MainForm.h"
#include "core/Settings.h"
#include "display/DXDraw.h"
#include "display/ImageList.h"
#include "display/SharpFrame.h"
#include "display/Sprite.h"
#include "play/PlaySprites.h"
#include "play/PlayTable.h"
#include "records/SettingsFile.h"

namespace velmar {

namespace {

JsonValue Strings(const std::vector<std::string>& list) {
    JsonValue::Array out;
    for (const auto& s : list) out.emplace_back(s);
    return out;
}

// The table is read as 1-based: entries 1 to 10 are dumped and entry 0 never is.
JsonValue HighScoreTable(const RecordsState& records) {
    JsonValue::Array out;
    for (int i = 1; i <= 10; ++i) {
        const auto& e = records.HighScores[static_cast<size_t>(i)];
        out.emplace_back(JsonValue::Object{{"PlayerName", e.PlayerName},
                                           {"PictureName", e.PictureName},
                                           {"Pieces", static_cast<int>(e.Pieces)},
                                           {"TimeMs", e.TimeMs},
                                           {"Score", static_cast<int>(e.Score)}});
    }
    return out;
}

// Rows and columns 1..GridN, each cell its four flags: right, left, above, below.
JsonValue JoinFlagTable(const PuzzleState& puzzle) {
    // For GridN 2 this gives [[[r,l,a,b],[r,l,a,b]],[[r,l,a,b],[r,l,a,b]]]. Row and column 0 of
    // JoinFlags are skipped, as in the solver's join count.
    JsonValue::Array rows;
    for (int r = 1; r <= puzzle.GridN; ++r) {
        JsonValue::Array cells;
        for (int c = 1; c <= puzzle.GridN; ++c) {
            const auto& f = puzzle.JoinFlags[r][c];
            cells.emplace_back(JsonValue::Array{static_cast<int>(f.JoinedRight), static_cast<int>(f.JoinedLeft),
                                                static_cast<int>(f.JoinedAbove), static_cast<int>(f.JoinedBelow)});
        }
        rows.emplace_back(std::move(cells));
    }
    return rows;
}

// The play engine's pieces in creation order.
JsonValue PieceTable(TMainForm& form) {
    JsonValue::Array out;
    // Unlike the solver's own view of the table, pieces pending free are not filtered out, so each
    // piece the table still holds is listed.
    for (const PieceSprite* piece : Table(form).Pieces()) {
        out.emplace_back(JsonValue::Object{{"Row", piece->Row},
                                           {"Column", piece->Column},
                                           {"X", piece->X},
                                           {"Y", piece->Y},
                                           {"Z", piece->Z()},
                                           {"Rotation", static_cast<int>(piece->Rotation)},
                                           {"Held", piece->Held}});
    }
    return out;
}

// The images drawn without a twin at the render scale: the artwork by name,
// the pieces as one count, anything else by its size.
JsonValue UntwinnedNames(const GameContext& form, const SharpFrame& sharp) {
    // Each surface of the artwork maps to its item's name; piece surfaces only need to be
    // recognised, so a set is enough.
    std::map<const TDirectDrawSurface*, std::string> art;
    std::set<const TDirectDrawSurface*> pieces;
    for (const TDXImageList* list : {form.artImages.get(), form.pieceImages.get()}) {
        // Either image list may be absent; its surfaces are then simply unknown and fall to the
        // size case below.
        if (list == nullptr) continue;
        const TPictureCollection& items = list->Items();
        for (int i = 0; i < items.Count(); ++i)
            for (int p = 0; p < items[i].PatternCount(); ++p) {
                const TDirectDrawSurface* s = items[i].PatternSurface(p);
                if (s == nullptr) continue;
                if (list == form.artImages.get())
                    art.emplace(s, items[i].Name());
                else
                    pieces.insert(s);
            }
    }
    std::set<std::string> out;
    int pieceCount = 0;
    // Each untwinned source is sorted into one of three cases. For example, three piece surfaces
    // and one unknown 32 by 16 source give ["(32x16)", "pieces: 3"]. The std::set orders the
    // strings and merges equal ones, so two unknown sources of the same size show once.
    for (const SharpFrame::Untwinned& u : sharp.UntwinnedSources()) {
        if (const auto found = art.find(u.source); found != art.end()) {
            out.insert(found->second);
        } else if (pieces.count(u.source) != 0) {
            ++pieceCount;
        } else {
            out.insert("(" + std::to_string(u.width) + "x" + std::to_string(u.height) + ")");
        }
    }
    // The piece count appears only when at least one piece surface went untwinned.
    if (pieceCount > 0) out.insert("pieces: " + std::to_string(pieceCount));
    return Strings(std::vector<std::string>(out.begin(), out.end()));
}

}  // namespace

JsonValue DumpState(TMainForm& form) {
    JsonValue::Object o;
    // Enum values are dumped as their numbers, so reordering an enum changes the recorded dumps.
    o.emplace_back("CurrentScreen", static_cast<int>(form.shell.CurrentScreen));
    o.emplace_back("GameInProgress", form.play.GameInProgress);
    o.emplace_back("PlayTimeMs", form.play.PlayTimeMs);
    o.emplace_back("MouseX", form.input.MouseX);
    o.emplace_back("MouseY", form.input.MouseY);
    o.emplace_back("CurrentTool", static_cast<int>(form.input.CurrentTool));
    // The options of velmar.cfg, each under its name: a switch as true or false.
    for (const ConfigOption& option : ConfigOptions)
        std::visit(
            [&](auto field) {
                // The test is made on the member pointer's type at compile time. Bool members go
                // in as JSON booleans, and every other option kind is written in whatever form
                // OptionValue gives it.
                if constexpr (std::is_same_v<decltype(field), bool Settings::*>)
                    o.emplace_back(option.name, form.settings.*field);
                else
                    o.emplace_back(option.name, OptionValue(form.settings, option));
            },
            option.field);
    o.emplace_back("PictureList", Strings(form.menu.PictureList));
    o.emplace_back("PictureIndex", static_cast<int>(form.menu.PictureIndex));
    o.emplace_back("CurrentPage", form.menu.CurrentPage);
    o.emplace_back("PuzzleComplete", form.play.PuzzleComplete);
    o.emplace_back("SelectedSlot", form.records.SelectedSlot);
    o.emplace_back("SlotNames",
                   Strings(std::vector<std::string>(form.records.SlotNames.begin(), form.records.SlotNames.end())));
    o.emplace_back("HighScores", HighScoreTable(form.records));
    o.emplace_back("Notice", form.notice.Line);
    o.emplace_back("GridN", static_cast<int>(form.puzzle.GridN));
    o.emplace_back("CellWidth", form.puzzle.CellWidth);
    o.emplace_back("CellHeight", form.puzzle.CellHeight);
    o.emplace_back("MarginX", form.puzzle.MarginX);
    o.emplace_back("MarginY", form.puzzle.MarginY);
    o.emplace_back("SnapDistance", form.puzzle.SnapDistance);
    o.emplace_back("TopZ", form.puzzle.TopZ);
    o.emplace_back("JoinFlags", JoinFlagTable(form.puzzle));
    o.emplace_back("Pieces", PieceTable(form));
    o.emplace_back("CurrentTrack", form.audio.CurrentTrack);
    // The settings of settings.ini, each under its dump name.
    for (const SettingRow& row : SettingRows())
        std::visit([&](auto field) { o.emplace_back(SettingDumpName(row), form.preferences.*field); }, row.field);
    o.emplace_back("Sounds", Strings(form.audio.SoundsPlayed));
    // The sharp look only: its multiple and the sources it had to scale up.
    if (const SharpFrame* sharp = form.display->Sharp()) {
        o.emplace_back("RenderScale", sharp->Scale());
        o.emplace_back("Untwinned", UntwinnedNames(form, *sharp));
    }
    return o;
}

}  // namespace velmar
