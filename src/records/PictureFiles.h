// Pictures that come from outside the game's folders: named on the command
// line or dropped on the window. They are copied (never moved) into the
// player's own pictures, so they are offered again next time and a saved
// game finds them.
#pragma once

#include <string>

#include "display/PictureFormats.h"

namespace velmar {

// The format the file's first bytes say it is, nullptr for none.
const PictureFormatInfo* SniffPicture(const std::string& path);

// Empty when the file is a picture of a known format, else the one line that says
// why not ("No such file: x", "Not a picture: x", "A folder, not a picture: x"),
// x being `shown` or, when that is empty, the file's name cut short.
std::string PictureFileProblem(const std::string& path, const std::string& shown = "");

// The file's name, cut to about maxBytes for a one-line notice (never in the
// middle of a character).
std::string ShortFileName(const std::string& path, size_t maxBytes = 40);

// Copies the picture into `folder` (which ends with '/') and returns the
// copy's full path. A file already in the folder is used where it is; a copy
// already there with the same name and bytes is used again; a name taken by
// another file gets a number ("beach (2).jpg"). A name without a picture's
// ending gets one. The copy is written to a hidden temporary file, synced and
// linked into place, so it never replaces a file and is never seen half
// written. Throws InOutError when it cannot be written.
std::string CopyIntoPictures(const std::string& source, const std::string& folder);

// Removes from `folder` the temporary files of copies that a game killed in
// the middle of one left behind (those of a running game are kept).
void RemoveStaleCopies(const std::string& folder);

}  // namespace velmar
