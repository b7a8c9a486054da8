#include "platform/LeaveSignals.h"

#include <csignal>
#include <initializer_list>

namespace velmar {

namespace {

volatile std::sig_atomic_t leaveSignalled = 0;

extern "C" void OnLeaveSignal(int) { leaveSignalled = 1; }

}  // namespace

void CatchLeaveSignals() {
    struct sigaction action {};
    action.sa_handler = OnLeaveSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool LeaveSignalled() { return leaveSignalled != 0; }

}  // namespace velmar
