// The headless backend: no window and no audio; a virtual clock, scripted keyboard and mouse,
// a log of speaker tones and PNG snapshots. Every test and benchmark runs on it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::headless {

struct Tone {
    uint64_t Time;  // virtual milliseconds
    uint16_t Hz;    // 0: the speaker went silent
};

struct HeadlessState {
    uint64_t Now = 0;       // virtual clock
    bool LogTones = false;  // a test that checks the speaker sets it; a long run stays flat
    std::vector<Tone> ToneLog;
    uint32_t Presents = 0;  // frames presented
    bool DisplayOpen = false;
    int FailOpens = 0;               // the next this many OpenDisplay calls fail (tests)
    uint32_t IdlePolling = 0;        // ms polled since the last timed pause, once the script is dry
    bool ScreenshotWritten = false;  // --screenshot is written once per run
};
extern HeadlessState Headless;

// Puts the whole emulated PC back to its start (ResetMachine) and installs the headless
// backend on it: clock at 0, empty tone log (kept only once LogTones is set), empty script,
// the default OnScriptEnd.
void UseHeadless();
// The headless state and OnScriptEnd back to their start values (part of ResetMachine).
void ResetHeadless();

// Parses a key script and queues it. On error returns false and sets error to a message that
// names the token and its line ("line 3: unknown token 'Foo'").
bool LoadKeyScript(std::string_view script, std::string& error);
bool ScriptDry();  // every token has been delivered

// What happens when the script is used up and the program has polled for 10 virtual seconds
// without a timed pause. The default writes the screenshot, prints "key script ended" on
// standard error and ends with exit code 3; tests may replace it.
extern std::function<void()> OnScriptEnd;
constexpr int ScriptEndExitCode = 3;

}  // namespace platform::headless
