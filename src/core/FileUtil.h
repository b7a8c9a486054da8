// The game's file routines: reading a whole file with a size limit, and
// writing one so that neither a crash nor a power cut leaves it half written.
// What goes into the files is built and taken apart with ByteWriter and
// ByteReader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmar {

// An I/O failure while reading or writing one of the game's own files.
class InOutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "01" for 0 and 1, "09" for 9, "10" for 10 (saved-game file numbers).
std::string TwoDigits(int n);

// True when the file can be opened for reading.
bool FileExistsReadable(const std::string& path);

// How reading a whole file went; each reader turns a failure into its own
// message.
enum class FileRead {
    Done,
    CannotOpen,  // missing, or no permission
    CannotRead,  // opened, but reading failed (a folder, a device error)
    TooLarge,    // more than the reader's limit: no file of its kind is that big
};

// Reads the whole file into `bytes` (left empty on failure).
FileRead ReadFileBytes(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes);

// Who may read a file written by WriteFileAtomically.
enum class FileSharing {
    Shared,  // 0644; the temporary file is "<path>.tmp"
    // 0600; the temporary file's name carries the process id, for folders
    // that other programs write into at the same time.
    Private,
};

// Writes a whole file through a temporary file that is flushed to the disk
// and then renamed over the old one; the folder's entry is flushed after.
// InOutError("Cannot open file %s") or ("Cannot write file %s") when it
// cannot be written; the old file then stays and no temporary file is left.
void WriteFileAtomically(const std::string& path, std::string_view bytes, FileSharing sharing = FileSharing::Shared);
void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                         FileSharing sharing = FileSharing::Shared);

// Writes every byte to an open file, going on after short writes and
// interruptions; false when the file refuses them.
bool WriteAllTo(int fd, const void* data, size_t size);
// Flushes a folder's entries to the disk after a file in it was renamed or
// linked, or a power cut can bring back the old entry (or none). A folder
// that cannot be opened or flushed changes nothing of what was written.
void FlushFolder(const std::string& folder);

}  // namespace velmar
