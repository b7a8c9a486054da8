// Saved-game slots and the high-score table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmar {

struct HighScoreEntry {
    std::string PlayerName;   // short string, at most 255 characters
    std::string PictureName;  // short string, at most 255 characters
    uint8_t Pieces = 0;
    uint32_t TimeMs = 0;
    uint16_t Score = 0;
};

struct RecordsState {
    int32_t SelectedSlot = 1;
    bool EditingSlotName = false;
    std::array<std::string, 9> SlotNames;  // 1..8 used
    std::string SlotNameBackup;
    // The slot names as the save screen found them: a save that cannot be
    // made leaves its slot named as it was.
    std::array<std::string, 9> SlotNamesOnEntry;
    bool SavedNoticeShown = false;
    double SavedNoticeMs = 0;
    double CaretClock = 0;

    std::array<HighScoreEntry, 11> HighScores;  // 1..10 used; 1..8 ranked
    HighScoreEntry NewEntry;
    int32_t NewEntryRank = 0;
    bool EnteringName = false;

    // A trouble the player is told about over the current screen.
    std::string Notice;
    double NoticeMs = 0;
    // Notices given before the one shown reached the screen follow it in
    // turn (a damaged settings file and a damaged game in progress at the
    // same start).
    std::vector<std::string> NoticesWaiting;
};

}  // namespace velmar
