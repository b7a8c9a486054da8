// The signals that end a session (SIGTERM, SIGINT, SIGHUP: a logout, a
// shutdown, Ctrl+C, a closed terminal) become the game's orderly leave, so
// that the game in progress and the settings are written as on the exit
// screen.
//
// A signal handler may touch nothing but a flag. That flag, a volatile
// sig_atomic_t, is the one piece of state this layer keeps outside an
// object: it lives in LeaveSignals.cpp, only the handler sets it, and the
// platforms' event polls read it and hand the game one Quit event, which the
// frame loop turns into the leave. Nothing is written from the handler.
//
// A game held up where it cannot see the flag still leaves: a second of
// these signals, or LeaveGraceSeconds after the first without the game
// having ended, ends the process at once by that signal (SIGALRM measures
// the time).
#pragma once

namespace velmar {

constexpr unsigned LeaveGraceSeconds = 5;

// Installs the handler; called once by each program's entry (the game, the
// driver), never by tests that share a process.
void CatchLeaveSignals();
// True once one of the signals arrived.
bool LeaveSignalled();

}  // namespace velmar
