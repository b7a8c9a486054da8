/*
 * Turns typed UTF-8 into one KeyPress event per Latin-1 byte, every event carrying the same shift
 * state.
 */
#include "platform/TypedText.h"

#include "platform/TextEncoding.h"

namespace velmar {

std::vector<PlatformEvent> TypedTextEvents(const std::string& utf8, ShiftState shift) {
    std::vector<PlatformEvent> events;
    for (const char c : Latin1FromUtf8(utf8)) {
        PlatformEvent typed;
        typed.type = PlatformEvent::Type::KeyPress;
        // Going through unsigned char keeps bytes above 0x7F positive.
        typed.ch = static_cast<unsigned char>(c);
        typed.shift = shift;
        events.push_back(typed);
    }
    return events;
}

}  // namespace velmar
