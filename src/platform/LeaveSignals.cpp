#include "platform/LeaveSignals.h"

#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace velmar {

namespace {

volatile std::sig_atomic_t leaveSignalled = 0;

// Ends the process at once by the signal that asked it to leave, as if the
// game had never caught it; nothing is written (every file the game writes
// is whole at any moment, so none is left half written).
void EndNow(int signal) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal);  // a signal whose default is not to end the process
}

extern "C" void OnLeaveSignal(int signal) {
    if (leaveSignalled != 0) EndNow(signal);  // asked twice: the player means it
    leaveSignalled = signal;
    // The frame loop answers within a frame; a game held up elsewhere is
    // ended when the time is up.
    alarm(LeaveGraceSeconds);
}

extern "C" void OnLeaveOverdue(int) { EndNow(leaveSignalled != 0 ? static_cast<int>(leaveSignalled) : SIGTERM); }

}  // namespace

void CatchLeaveSignals() {
    struct sigaction action {};
    action.sa_handler = OnLeaveSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
    struct sigaction overdue {};
    overdue.sa_handler = OnLeaveOverdue;
    sigemptyset(&overdue.sa_mask);
    overdue.sa_flags = SA_RESTART;
    sigaction(SIGALRM, &overdue, nullptr);
}

bool LeaveSignalled() { return leaveSignalled != 0; }

}  // namespace velmar
