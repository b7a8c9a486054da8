// The game's file routines: reading a whole file with a size limit, and
// writing one so that neither a crash nor a power cut leaves it half written.
// What goes into the files is built and taken apart with ByteWriter and
// ByteReader.
//
// Every file or folder the game touches may have been prepared by someone
// else: a read never waits on a named pipe or reads a folder or a device, and
// a write never goes through a symbolic link (a new temporary file of an
// unpredictable name, renamed over the target).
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

// How reading a whole file went; each reader turns a failure into its own
// message.
enum class FileRead {
    Done,
    CannotOpen,  // missing, or no permission
    // Not a regular file (a named pipe, a folder, a device, a socket), or
    // reading failed (a device error): the notice of a damaged file.
    CannotRead,
    TooLarge,  // more than the reader's limit: no file of its kind is that big
};

// Opens a file the game reads without ever waiting on it: the open does not
// block (a named pipe with no writer would hold it for good), and anything
// that is not a regular file, once opened, is closed and refused. A link is
// followed to what it names, which must itself be a regular file. Returns
// the descriptor, switched back to blocking reads (which a regular file
// answers at once), for the caller to close; -1 on refusal, with `why` (when
// given) set to CannotOpen (missing, no permission) or CannotRead (not a
// regular file). `size` (when given) receives the file's size in bytes.
int OpenRegularFileForReading(const std::string& path, FileRead* why = nullptr, uint64_t* size = nullptr);

// True when the path names a regular file that can be opened for reading.
bool FileExistsReadable(const std::string& path);

// Reads the whole file into `bytes` (left empty on failure) through
// OpenRegularFileForReading; a file over maxBytes is TooLarge, told by its
// size before anything is read.
FileRead ReadFileBytes(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes);
// The same for a file whose layout ends by itself: at most maxBytes from its
// start; what follows is left unread (never TooLarge).
FileRead ReadFileStart(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes);

// Who may read a file written by WriteFileAtomically.
enum class FileSharing {
    Shared,   // 0644
    Private,  // 0600 (the thumbnail cache, a folder other programs share)
};

// The temporary file of a write to `path` is "<path>" followed by this mark
// and six random letters or digits, made new in the target's own folder.
constexpr std::string_view TemporaryFileMark = ".velmar-tmp-";
constexpr size_t TemporaryFileRandomChars = 6;
// True for a folder entry's name of that pattern.
bool IsTemporaryFileName(std::string_view name);
// Removes what a killed run left of its writes in the folder: entries of
// the pattern above that are files or links, and nothing else. Returns how
// many were removed.
size_t RemoveStaleTemporaryFiles(const std::string& folder);

// Writes a whole file through a temporary file of a new, unpredictable name
// (created exclusively, so never an existing file and never through a link),
// flushed to the disk and then renamed over the old one, which replaces a
// link at `path` rather than writing through it; the folder's entry is
// flushed after. InOutError("Cannot open file %s") or ("Cannot write file
// %s") when it cannot be written (a folder at `path` among the reasons); the
// old file then stays and no temporary file is left.
void WriteFileAtomically(const std::string& path, std::string_view bytes, FileSharing sharing = FileSharing::Shared);
void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                         FileSharing sharing = FileSharing::Shared);

// Sets a damaged file aside by renaming it, which copies nothing and replaces
// a link at the new name instead of writing through it: to "<path><suffix>",
// or when that is taken to "<path><suffix>.1" ... ".9", so earlier damaged
// copies are kept; with all ten taken, the newest replaces "<suffix>.9". Only
// a regular file (or a link) is moved. Returns the name it now has (without
// its folder), or "" when nothing was moved.
constexpr int MaxDamagedCopies = 10;
std::string SetAsideDamaged(const std::string& path, const std::string& suffix);

// Writes every byte to an open file, going on after short writes and
// interruptions; false when the file refuses them.
bool WriteAllTo(int fd, const void* data, size_t size);
// Flushes a folder's entries to the disk after a file in it was renamed or
// linked, or a power cut can bring back the old entry (or none). A folder
// that cannot be opened or flushed changes nothing of what was written.
void FlushFolder(const std::string& folder);

}  // namespace velmar
