// Small file routines shared by the configuration file and the saved games.
// Streams are binary; every fixed-size read must deliver all its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>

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

// A length byte L, then L characters. At the end of the file (the length
// byte or the characters missing) dest keeps its previous value and false
// is returned; a complete string is cut to maxLength.
bool ReadShortString(std::istream& in, std::string& dest, size_t maxLength = 255);
// Writes the length byte and the characters; a longer string is cut to 255.
void WriteShortString(std::ostream& out, const std::string& s);

// Fixed-size little-endian reads: InOutError("Read beyond end of file")
// when the file ends first.
void ReadExact(std::istream& in, void* dest, size_t count);
uint8_t ReadU8(std::istream& in);
uint16_t ReadU16(std::istream& in);
uint32_t ReadU32(std::istream& in);
void WriteU8(std::ostream& out, uint8_t v);
void WriteU16(std::ostream& out, uint16_t v);
void WriteU32(std::ostream& out, uint32_t v);

// Writes a whole file through a temporary file that is flushed to the disk
// and then renamed over the old one, so neither a crash nor a power cut
// leaves it half written. InOutError("Cannot open file %s") or ("Cannot
// write file %s") when it cannot be written; the old file then stays.
void WriteFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace velmar
