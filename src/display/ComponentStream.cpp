/*
 * Reads and writes the resource-wrapped "TPF0" archive: a header, the class and object names, then
 * a property list of tagged values, parsed recursively into a TStreamValue tree. A depth limit and
 * a value budget bound the work any file can cause. The writer re-encodes a subset of the tags,
 * picking the smallest integer and string forms. It also wraps whole-file reads and atomic writes
 * so that failures surface as EStreamError, and gives helpers that build values or take them apart
 * with type checks.
 */
#include "display/ComponentStream.h"

#include <strings.h>

#include <cstring>
#include <map>

#include "core/ByteReader.h"
#include "core/ByteWriter.h"
#include "core/FileUtil.h"
#include "display/DisplayErrors.h"

namespace velmar {

namespace {

const char* const kInvalidFormat = "Invalid stream format";
const char* const kReadError = "Stream read error";
// Nested lists deeper than this are no archive of ours, and would only risk
// the stack.
constexpr int kMaxDepth = 32;

// Given to ByteReader when it is built; it throws the read error and never returns.
[[noreturn]] void ShortStream() { throw EStreamError(kReadError); }

// The file's bytes, and a budget of values: every value read costs one unit,
// so a file of tiny values cannot make the reader build a tree out of
// proportion to the file.
class StreamReader : public ByteReader {
public:
    // Example: an 80,000-byte file allows 4096 + 10,000 = 14,096 values.
    explicit StreamReader(const std::vector<uint8_t>& bytes)
        : ByteReader(bytes, ShortStream), valueBudget_(4096 + bytes.size() / 8) {}

    // Each property and each value costs one unit; once the budget is spent the file is refused as
    // invalid.
    void CountValue() {
        if (valueBudget_ == 0) throw EStreamError(kInvalidFormat);
        --valueBudget_;
    }

private:
    size_t valueBudget_;
};

TStreamValue ReadValue(StreamReader& in, int depth);

std::vector<TStreamProperty> ReadProperties(StreamReader& in, int depth) {
    std::vector<TStreamProperty> props;
    while (in.Peek() != 0) {
        in.CountValue();
        TStreamProperty p;
        p.name = in.ShortString();
        p.value = ReadValue(in, depth);
        props.push_back(std::move(p));
    }
    in.U8();
    return props;
}

TStreamValue ReadValue(StreamReader& in, int depth) {
    // The root's properties are at depth 0, so values nested more than 32 lists or collections
    // deep are refused before their tag is read.
    if (depth > kMaxDepth) throw EStreamError(kInvalidFormat);
    in.CountValue();
    TStreamValue v;
    // The byte is cast before it is checked; an unknown tag reaches default and throws.
    v.tag = static_cast<TValueTag>(in.U8());
    switch (v.tag) {
    case vaNull:
    case vaNil:
    case vaFalse:
    case vaTrue:
        break;
    case vaList:
        while (in.Peek() != vaNull) v.list.push_back(ReadValue(in, depth + 1));
        in.U8();
        break;
    case vaInt8:
        v.integer = static_cast<int8_t>(in.U8());
        break;
    case vaInt16:
        v.integer = static_cast<int16_t>(in.U16());
        break;
    case vaInt32:
        v.integer = static_cast<int32_t>(in.U32());
        break;
    case vaInt64: {
        // The low 32 bits come first, then the high ones, as WriteValue emits them.
        const uint64_t lo = in.U32();
        const uint64_t hi = in.U32();
        v.integer = static_cast<int64_t>(lo | (hi << 32));
        break;
    }
    // Floating, currency and date values are kept as their raw 10, 4 or 8 bytes and never
    // interpreted.
    case vaExtended: {
        const uint8_t* p = in.Take(10);
        v.bytes.assign(p, p + 10);
        break;
    }
    case vaSingle: {
        const uint8_t* p = in.Take(4);
        v.bytes.assign(p, p + 4);
        break;
    }
    case vaCurrency:
    case vaDate: {
        const uint8_t* p = in.Take(8);
        v.bytes.assign(p, p + 8);
        break;
    }
    case vaString:
    case vaIdent:
        v.text = in.ShortString();
        break;
    case vaLString:
    case vaUTF8String:
        // Long and UTF-8 strings carry a 32-bit length followed by that many bytes.
        v.text = in.Chars(in.U32());
        break;
    case vaWString: {
        const uint32_t n = in.U32();
        // Comparing against half the remaining bytes before doubling keeps the byte count from
        // overflowing and refuses a huge count before Take.
        if (n > in.Remaining() / 2) throw EStreamError(kReadError);
        const uint8_t* p = in.Take(static_cast<size_t>(n) * 2);
        // Only the Latin-1 range is kept; names of this game are ASCII.
        for (uint32_t i = 0; i < n; ++i) v.text.push_back(static_cast<char>(p[2 * i]));
        break;
    }
    case vaBinary: {
        const uint32_t n = in.U32();
        const uint8_t* p = in.Take(n);
        v.bytes.assign(p, p + n);
        break;
    }
    case vaSet:
        // A set is a run of short strings ended by an empty one; each element becomes a vaIdent
        // value.
        for (;;) {
            std::string element = in.ShortString();
            if (element.empty()) break;
            TStreamValue e;
            e.tag = vaIdent;
            e.text = std::move(element);
            v.list.push_back(std::move(e));
        }
        break;
    case vaCollection:
        // Each item may start with an integer index, which is read and dropped, then must have a
        // vaList byte, then its properties; the collection ends at a zero byte.
        while (in.Peek() != vaNull) {
            const uint8_t t = in.Peek();
            // Reading the index through ReadValue also charges it to the budget and checks its
            // tag.
            if (t == vaInt8 || t == vaInt16 || t == vaInt32) ReadValue(in, depth + 1);  // item index, unused
            if (in.U8() != vaList) throw EStreamError(kInvalidFormat);
            in.CountValue();
            v.items.push_back(ReadProperties(in, depth + 1));
        }
        in.U8();
        break;
    default:
        throw EStreamError(kInvalidFormat);
    }
    return v;
}

// The archive's names are at most 255 characters: a longer one is no
// archive of ours.
void WriteName(ByteWriter& w, const std::string& s) {
    // An overlong name throws rather than being cut, since it could not be read back.
    if (s.size() > 255) throw EStreamError(kInvalidFormat);
    w.ShortString(s);
}

void WriteValue(ByteWriter& w, const TStreamValue& v);

// The zero byte that ends the list mirrors ReadProperties.
void WriteProperties(ByteWriter& w, const std::vector<TStreamProperty>& props) {
    for (const auto& p : props) {
        WriteName(w, p.name);
        WriteValue(w, p.value);
    }
    w.U8(0);
}

void WriteValue(ByteWriter& w, const TStreamValue& v) {
    switch (v.tag) {
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64:
        // The size is chosen from the value and not from the tag: 300 tagged vaInt32 is written as
        // vaInt16 with 0x012C.
        if (v.integer >= -128 && v.integer <= 127) {
            w.U8(vaInt8);
            w.U8(static_cast<uint8_t>(v.integer));
        } else if (v.integer >= -32768 && v.integer <= 32767) {
            w.U8(vaInt16);
            w.U16(static_cast<uint16_t>(v.integer));
        } else if (v.integer >= INT32_MIN && v.integer <= INT32_MAX) {
            w.U8(vaInt32);
            w.U32(static_cast<uint32_t>(v.integer));
        } else {
            w.U8(vaInt64);
            w.U32(static_cast<uint32_t>(v.integer));
            w.U32(static_cast<uint32_t>(static_cast<uint64_t>(v.integer) >> 32));
        }
        break;
    case vaString:
    case vaLString:
        // Text of up to 255 bytes is written as vaString and anything longer as vaLString,
        // whichever of the two the value was tagged.
        if (v.text.size() <= 255) {
            w.U8(vaString);
            WriteName(w, v.text);
        } else {
            w.U8(vaLString);
            w.U32(static_cast<uint32_t>(v.text.size()));
            w.Bytes(v.text.data(), v.text.size());
        }
        break;
    case vaIdent:
        w.U8(vaIdent);
        WriteName(w, v.text);
        break;
    case vaFalse:
    case vaTrue:
    case vaNull:
    case vaNil:
        w.U8(v.tag);
        break;
    case vaBinary:
        w.U8(vaBinary);
        w.U32(static_cast<uint32_t>(v.bytes.size()));
        w.Bytes(v.bytes.data(), v.bytes.size());
        break;
    case vaList:
        w.U8(vaList);
        for (const auto& e : v.list) WriteValue(w, e);
        // The closing zero is vaNull, which ends the list for ReadValue.
        w.U8(0);
        break;
    case vaCollection:
        w.U8(vaCollection);
        for (const auto& item : v.items) {
            w.U8(vaList);
            WriteProperties(w, item);
        }
        w.U8(0);
        break;
    // Tags with no case here (floating, set, wide and UTF-8 strings, among others) throw, so not
    // every tree that was read can be written back.
    default:
        throw EStreamError(kInvalidFormat);
    }
}

}  // namespace

TComponentStream ReadComponentStream(const std::vector<uint8_t>& bytes) {
    StreamReader in(bytes);
    TComponentStream stream;
    // Resource header: $FF, 16-bit 10, name, flags, size (not used).
    if (in.Remaining() < 3) throw EStreamError(kInvalidFormat);
    const uint8_t* head = in.Take(3);
    if (head[0] != 0xFF || head[1] != 10 || head[2] != 0) throw EStreamError(kInvalidFormat);
    for (uint8_t c = in.U8(); c != 0; c = in.U8()) stream.resourceName.push_back(static_cast<char>(c));
    in.U16();
    in.U32();
    if (in.Chars(4) != "TPF0") throw EStreamError(kInvalidFormat);
    stream.className = in.ShortString();
    stream.objectName = in.ShortString();
    stream.properties = ReadProperties(in, 0);
    // After the root's properties, a zero byte stands for its empty child list.
    if (in.U8() != 0) throw EStreamError(kInvalidFormat);  // the root has no children
    return stream;
}

std::vector<uint8_t> WriteComponentStream(const TComponentStream& stream) {
    // The body is built first so that its size can go into the header ahead of it.
    ByteWriter body;
    body.Bytes("TPF0", 4);
    WriteName(body, stream.className);
    WriteName(body, stream.objectName);
    WriteProperties(body, stream.properties);
    body.U8(0);

    ByteWriter w;
    w.U8(0xFF);
    w.U16(10);
    // The name is cut to 63 characters and its ASCII lowercase is raised: "images" becomes
    // "IMAGES".
    std::string name = stream.resourceName.substr(0, 63);
    for (char& c : name) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    w.Bytes(name.data(), name.size());
    w.U8(0);
    w.U16(0x1030);
    w.U32(static_cast<uint32_t>(body.Size()));
    w.Bytes(body.View().data(), body.Size());
    return w.Take();
}

// Only CannotOpen and TooLarge get a message naming the path; every other failure gives the read
// error.
void ThrowFileReadError(FileRead failure, const std::string& path) {
    if (failure == FileRead::CannotOpen) throw EStreamError(FormatText("Cannot open file %s", path.c_str()));
    if (failure == FileRead::TooLarge) throw EStreamError(FormatText("File %s is too large", path.c_str()));
    throw EStreamError(kReadError);
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    const FileRead read = ReadFileBytes(path, MaxWholeFileBytes, bytes);
    if (read != FileRead::Done) ThrowFileReadError(read, path);
    return bytes;
}

void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    try {
        // Only an InOutError becomes "Cannot create file"; any other exception passes through
        // unchanged.
        WriteFileAtomically(path, bytes);
    } catch (const InOutError&) {
        throw EStreamError(FormatText("Cannot create file %s", path.c_str()));
    }
}

TStreamValue IntegerValue(int64_t value) {
    TStreamValue v;
    // The tag is vaInt32 for any value, even one past 32 bits; WriteValue picks the real size from
    // the number.
    v.tag = vaInt32;
    v.integer = value;
    return v;
}

TStreamValue BooleanValue(bool value) {
    TStreamValue v;
    v.tag = value ? vaTrue : vaFalse;
    return v;
}

TStreamValue StringValue(const std::string& value) {
    TStreamValue v;
    v.tag = vaString;
    v.text = value;
    return v;
}

TStreamValue BinaryValue(std::vector<uint8_t> bytes) {
    TStreamValue v;
    v.tag = vaBinary;
    v.bytes = std::move(bytes);
    return v;
}

int64_t IntegerFromValue(const TStreamValue& value) {
    if (!value.IsInteger()) throw EStreamError(kInvalidFormat);
    return value.integer;
}

bool BooleanFromValue(const TStreamValue& value) {
    if (!value.IsBoolean()) throw EStreamError(kInvalidFormat);
    return value.tag == vaTrue;
}

std::string StringFromValue(const TStreamValue& value) {
    // Wide strings are accepted here as well as the three IsString tags.
    if (!value.IsString() && value.tag != vaWString) throw EStreamError(kInvalidFormat);
    return value.text;
}

uint32_t ColorFromValue(const TStreamValue& value) {
    // An integer is cut to its low 32 bits.
    if (value.IsInteger()) return static_cast<uint32_t>(value.integer);
    if (value.tag != vaIdent) throw EStreamError(kInvalidFormat);
    static const std::map<std::string, uint32_t> kNamed = {
        {"clBlack", 0x000000},  {"clMaroon", 0x000080},  {"clGreen", 0x008000},      {"clOlive", 0x008080},
        {"clNavy", 0x800000},   {"clPurple", 0x800080},  {"clTeal", 0x808000},       {"clGray", 0x808080},
        {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF},     {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
        {"clBlue", 0xFF0000},   {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},       {"clWhite", 0xFFFFFF},
        {"clLtGray", 0xC0C0C0}, {"clDkGray", 0x808080},  {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
        {"clCream", 0xF0FBFF},  {"clMedGray", 0xA4A0A0}, {"clNone", 0x1FFFFFFF},     {"clDefault", 0x20000000},
    };
    // The scan compares lengths first, so the case-blind compare is a full match: "CLRED" finds
    // clRed, but "clRe" matches nothing and throws.
    for (const auto& [name, color] : kNamed)
        if (name.size() == value.text.size() && strncasecmp(name.c_str(), value.text.c_str(), name.size()) == 0)
            return color;
    throw EStreamError(kInvalidFormat);
}

}  // namespace velmar
