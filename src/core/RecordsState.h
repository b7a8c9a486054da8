// Saved-game slots and the high-score table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/NumberedList.h"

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
    NumberedList<std::string, 8> SlotNames;  // by slot number
    std::string SlotNameBackup;
    // The slot names as the save screen found them: a save that cannot be
    // made leaves its slot named as it was.
    NumberedList<std::string, 8> SlotNamesOnEntry;
    bool SavedNoticeShown = false;
    double SavedNoticeMs = 0;
    double CaretClock = 0;

    NumberedList<HighScoreEntry, 10> HighScores;  // by rank; 1..8 ranked
    HighScoreEntry NewEntry;
    int32_t NewEntryRank = 0;
    bool EnteringName = false;
};

}  // namespace velmar
