// The signals that end the program as Ctrl-Break does: SIGINT (Ctrl+C in a terminal), SIGTERM
// (a session manager, kill) and SIGHUP (a closed terminal).
#pragma once

namespace platform {

// Installs handlers that only note the signal, so that the program ends at its next input poll
// or pause (HaltOnSignal) as it ends by itself: screenshot written, display and sound shut down.
// A second signal before then ends it at once.
void CatchEndSignals();

// Ends the program (Halt) with the signal's exit code when one of those signals came.
void HaltOnSignal();

// 255 for SIGINT, as Ctrl-Break; the shell's 128 + N for the others.
constexpr int SignalExitCode(int signal) {
    return signal == 2 ? 255 : 128 + signal;
}

}  // namespace platform
