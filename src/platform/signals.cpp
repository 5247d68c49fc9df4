#include "platform/signals.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>

#include "platform/clock.h"

namespace platform {

namespace {

static_assert(SIGINT == 2 && SignalExitCode(SIGINT) == BreakExitCode);

volatile std::sig_atomic_t Caught = 0;  // the signal that came, 0 for none

// Only notes the signal; the program itself ends at its next poll. A program that does not
// poll again (busy, or stuck) still ends at the second signal.
void OnEndSignal(int signal) {
    if (Caught) _exit(SignalExitCode(signal));
    Caught = signal;
}

}  // namespace

void CatchEndSignals() {
    struct sigaction action = {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

void HaltOnSignal() {
    if (const int signal = Caught) Halt(SignalExitCode(signal));
}

}  // namespace platform
