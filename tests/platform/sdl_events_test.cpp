// The window's events as the game receives them: SDL events pushed onto
// SDL's own queue, with no window open, read back through PollEvent.
#include <SDL.h>

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/SdlPlatform.h"

namespace velmar {
namespace {

// Builds a key event whose state follows its type: pressed for SDL_KEYDOWN, released for anything
// else. The modifiers default to none, so Key(SDL_KEYUP, SDLK_RETURN) releases Return with no Alt
// held.
SDL_Event Key(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

// SDL_strlcpy stops at the event's fixed text buffer and ends it with a terminator, so text longer
// than the buffer is cut short rather than written past it.
SDL_Event Text(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof(e.text.text));
    return e;
}

SDL_Event Quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    return e;
}

// "down 13", "up 13", "press 13" (a typed character), "quit".
std::string Describe(const PlatformEvent& e) {
    // A KeyDown adds " shift" when the event's shift state is set, as in "down 16 shift". Any type
    // not listed becomes "other", so an unexpected event shows up as a mismatch in the received
    // list.
    switch (e.type) {
    case PlatformEvent::Type::KeyDown:
        return "down " + std::to_string(e.key) + (e.shift.shift ? " shift" : "");
    case PlatformEvent::Type::KeyUp:
        return "up " + std::to_string(e.key);
    case PlatformEvent::Type::KeyPress:
        return "press " + std::to_string(e.ch);
    case PlatformEvent::Type::Quit:
        return "quit";
    default:
        return "other";
    }
}

// One platform serves every case in turn, so each case must drain every event it caused before the
// next case pushes its own.
TEST(SdlEvents, KeysAndTextReachTheGameAsItExpectsThem) {
    SdlPlatform platform{VELMAR_GAME_DIR "/fonts"};
    struct Case {
        const char* what;
        std::vector<SDL_Event> pushed;
        std::vector<std::string> received;
    };
    const Case cases[] = {
        {"Alt+Enter switches the window and types nothing",
         {Key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT), Key(SDL_KEYUP, SDLK_RETURN, KMOD_LALT)},
         {}},
        {"Alt+Enter on the keypad too",
         {Key(SDL_KEYDOWN, SDLK_KP_ENTER, KMOD_RALT), Key(SDL_KEYUP, SDLK_KP_ENTER)},
         {}},
        {"the Return after Alt+Enter counts again",
         {Key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT), Key(SDL_KEYUP, SDLK_RETURN), Key(SDL_KEYDOWN, SDLK_RETURN),
          Key(SDL_KEYUP, SDLK_RETURN)},
         {"down 13", "press 13", "up 13"}},
        {"Backspace is typed", {Key(SDL_KEYDOWN, SDLK_BACKSPACE)}, {"down 8", "press 8"}},
        {"Escape is typed", {Key(SDL_KEYDOWN, SDLK_ESCAPE)}, {"down 27", "press 27"}},
        {"text arrives one character at a time", {Text("ab")}, {"press 97", "press 98"}},
        {"Shift is a key with its state", {Key(SDL_KEYDOWN, SDLK_LSHIFT, KMOD_LSHIFT)}, {"down 16 shift"}},
        {"closing the window", {Quit()}, {"quit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SDL_PushEvent returns 1 once the event is queued. The ASSERT ends the test at the first
        // refusal, because what follows would compare against events that never arrived.
        for (SDL_Event e : c.pushed) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        std::vector<std::string> received;
        // PollEvent is read until it returns false. This empties the queue, so nothing from this
        // case leaks into the next one.
        for (PlatformEvent e; platform.PollEvent(e);) received.push_back(Describe(e));
        EXPECT_EQ(received, c.received);
    }
}

}  // namespace
}  // namespace velmar
