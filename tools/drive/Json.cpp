/*
 * Turns a JsonValue variant into JSON text. Text recurses through arrays and objects, sending
 * strings through Escape and numbers through Number. PlainText returns a string's raw contents and
 * any other value's JSON text. Member finds a named member of an object.
 */
#include "drive/Json.h"

#include <cmath>
#include <cstdio>

namespace velmar {

namespace {

std::string Escape(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c >= 0x80) {
                // Names are Latin-1 bytes: written as their code points.
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string Number(double v) {
    // Whole numbers below 1e15 print as integers, so 3.0 gives 3; the bound keeps the cast to long
    // long in range.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
        return buf;
    }
    // NaN and infinities have no JSON form and become null.
    if (!std::isfinite(v)) return "null";
    char buf[40];
    // Other values keep ten significant digits, so 0.1 gives 0.1.
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

}  // namespace

std::string JsonValue::Text() const {
    if (std::holds_alternative<std::nullptr_t>(value_)) return "null";
    if (auto* b = std::get_if<bool>(&value_)) return *b ? "true" : "false";
    if (auto* d = std::get_if<double>(&value_)) return Number(*d);
    if (auto* s = std::get_if<std::string>(&value_)) return Escape(*s);
    if (auto* a = std::get_if<Array>(&value_)) {
        std::string out = "[";
        for (size_t i = 0; i < a->size(); ++i) out += (i ? "," : "") + (*a)[i].Text();
        return out + "]";
    }
    const auto& o = std::get<Object>(value_);
    std::string out = "{";
    // Each member starts a new line, so a dump reads one member per line; an empty object gives
    // "{" and "}" on two lines.
    for (size_t i = 0; i < o.size(); ++i) out += (i ? ",\n" : "\n") + Escape(o[i].first) + ":" + o[i].second.Text();
    return out + "\n}";
}

std::string JsonValue::PlainText() const {
    if (auto* s = std::get_if<std::string>(&value_)) return *s;
    return Text();
}

// A linear search: the first member with that name wins, and a value that is not an object always
// gives null.
const JsonValue* JsonValue::Member(const std::string& name) const {
    if (auto* o = std::get_if<Object>(&value_)) {
        for (const auto& [key, value] : *o)
            if (key == name) return &value;
    }
    return nullptr;
}

}  // namespace velmar
