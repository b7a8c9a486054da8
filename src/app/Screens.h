// The screens' entry points. SetScreen installs the frame handlers and calls
// the preparation steps; each subsystem supplies its own.
#pragma once

#include <cstdint>

namespace velmar {

class TMainForm;

// Shell (src/app).
void IntroFrame(TMainForm& form, int32_t lagCount);
void ExitFrame(TMainForm& form, int32_t lagCount);

// Menus (src/menus).
void MainMenuFrame(TMainForm& form, int32_t lagCount);
void CreditsFrame(TMainForm& form, int32_t lagCount);
void NewGameFrame(TMainForm& form, int32_t lagCount);
void OptionsFrame(TMainForm& form, int32_t lagCount);
void LoadGameFrame(TMainForm& form, int32_t lagCount);
void SaveGameFrame(TMainForm& form, int32_t lagCount);
void HighScoresFrame(TMainForm& form, int32_t lagCount);
void PrepareMenuBackdrop(TMainForm& form);
void ScanPictures(TMainForm& form, int32_t page);
// The work of switching to the finished screen: scores the puzzle and either
// installs the name-entry handler or goes on to the main menu.
void EnterFinishedScreen(TMainForm& form);
// The finished screen while the player types a name for a new high score.
void NameEntryFrame(TMainForm& form, int32_t lagCount);

// Play (src/play, src/puzzle).
void PlayFrame(TMainForm& form, int32_t lagCount);
void BuildPuzzle(TMainForm& form);

}  // namespace velmar
