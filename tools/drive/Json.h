// A small JSON writer for the driver's state dump.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace velmar {

class JsonValue {
public:
    using Array = std::vector<JsonValue>;
    using Object = std::vector<std::pair<std::string, JsonValue>>;  // keeps insertion order

    JsonValue() : value_(nullptr) {}
    JsonValue(bool b) : value_(b) {}
    JsonValue(int v) : value_(static_cast<double>(v)) {}
    JsonValue(int64_t v) : value_(static_cast<double>(v)) {}
    JsonValue(uint32_t v) : value_(static_cast<double>(v)) {}
    JsonValue(double v) : value_(v) {}
    JsonValue(const char* s) : value_(std::string(s)) {}
    JsonValue(std::string s) : value_(std::move(s)) {}
    JsonValue(Array a) : value_(std::move(a)) {}
    JsonValue(Object o) : value_(std::move(o)) {}

    // Compact text; strings escaped, numbers without trailing zeros.
    std::string Text() const;
    // The text a script's expect compares against: strings without quotes.
    std::string PlainText() const;
    const JsonValue* Member(const std::string& name) const;

private:
    std::variant<std::nullptr_t, bool, double, std::string, Array, Object> value_;
};

}  // namespace velmar
