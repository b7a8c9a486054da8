// The archive container shared by the image and sound archives: a resource
// header, "TPF0", and one component's properties as tagged values. Reading
// builds a plain tree of values; nothing read from the file is trusted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/FileUtil.h"

namespace velmar {

enum TValueTag : uint8_t {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20,
};

struct TStreamProperty;

struct TStreamValue {
    TValueTag tag = vaNull;
    int64_t integer = 0;                              // vaInt8..vaInt32, vaInt64
    std::string text;                                 // strings and identifiers
    std::vector<uint8_t> bytes;                       // vaBinary and raw 8-byte/10-byte values
    std::vector<TStreamValue> list;                   // vaList
    std::vector<std::vector<TStreamProperty>> items;  // vaCollection

    bool IsInteger() const { return tag == vaInt8 || tag == vaInt16 || tag == vaInt32 || tag == vaInt64; }
    bool IsBoolean() const { return tag == vaFalse || tag == vaTrue; }
    bool IsString() const { return tag == vaString || tag == vaLString || tag == vaUTF8String; }
};

struct TStreamProperty {
    std::string name;
    TStreamValue value;
};

struct TComponentStream {
    std::string resourceName;
    std::string className;
    std::string objectName;
    std::vector<TStreamProperty> properties;
};

// "Invalid stream format" / "Stream read error" (EStreamError).
TComponentStream ReadComponentStream(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> WriteComponentStream(const TComponentStream& stream);

// No archive or picture the game reads comes near this.
constexpr size_t MaxWholeFileBytes = size_t{1} << 30;
// The whole file; "Cannot open file %s" when it cannot be opened, "Stream
// read error" when it fails while being read, "File %s is too large" past
// MaxWholeFileBytes.
std::vector<uint8_t> ReadWholeFile(const std::string& path);
// The same messages for a failure ReadFileBytes reported.
[[noreturn]] void ThrowFileReadError(FileRead failure, const std::string& path);

// Reads an archive file into a collection (the image or the sound archive:
// anything with Clear() and LoadFromMemory(bytes)). A file that cannot be
// opened leaves the collection as it was; one that fails later leaves it
// empty.
template <typename Collection>
void LoadArchiveFile(Collection& collection, const std::string& path) {
    std::vector<uint8_t> bytes;
    const FileRead read = ReadFileBytes(path, MaxWholeFileBytes, bytes);
    if (read == FileRead::CannotOpen) ThrowFileReadError(read, path);
    collection.Clear();
    if (read != FileRead::Done) ThrowFileReadError(read, path);
    collection.LoadFromMemory(bytes);
}
// Written beside the target, flushed and renamed over it, so a failed write
// never leaves half an archive: "Cannot create file %s".
void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);

// Helpers for the writers.
TStreamValue IntegerValue(int64_t value);
TStreamValue BooleanValue(bool value);
TStreamValue StringValue(const std::string& value);
TStreamValue BinaryValue(std::vector<uint8_t> bytes);

// Reading a colour: an integer or the identifier of a named colour
// ("Invalid stream format" for anything else).
uint32_t ColorFromValue(const TStreamValue& value);
int64_t IntegerFromValue(const TStreamValue& value);  // "Invalid stream format" unless an integer
bool BooleanFromValue(const TStreamValue& value);
std::string StringFromValue(const TStreamValue& value);

}  // namespace velmar
