// Key scripts: keys, typed text, mouse motion and buttons, waits and screenshots, fed to the
// emulated PC as if a person typed them. Any backend may feed one (headless runs always do).
//
// Tokens are separated by whitespace; '#' outside a text starts a comment to the line end.
//   Enter Esc Tab Space Backspace Up Down Left Right Home End PgUp PgDn Ins Del F1..F12,
//   with Shift+, Ctrl+ or Alt+ (also Alt+A, Ctrl+C, Alt+1): one key press each;
//   "text": each character typed (a backslash is an ordinary character);
//   mouse:DX,DY  motion in mickeys;   buttons:B  button bits from now on (1 left, 2 right,
//   4 middle);   wait:MS  the next token comes MS ms later;   shot:FILE  a PNG of the screen;
//   seed:N  the next game seeds its random numbers with N (taken as soon as it is reached).
// Times are the emulated PC's (Milliseconds), in a window as headless.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace platform {

struct ScriptToken {
    enum Kind : uint8_t { Key, Motion, Buttons, Wait, Shot, Seed } Type = Key;
    uint8_t Char = 0, Scan = 0;  // Key
    int32_t DX = 0, DY = 0;      // Motion
    uint16_t ButtonBits = 0;     // Buttons
    uint32_t Ms = 0;             // Wait; the seed of Seed
    std::string File;            // Shot
    int Line = 0;                // where the script says it
};

// Input a person gave at the backend while keys are recorded, held until the program may take
// it by the rules of a script's tokens.
struct LiveInput {
    ScriptToken Token;
    uint64_t Arrived = 0;  // emulated time when it came; taken only at a later millisecond
};

struct KeyScriptState {
    std::deque<ScriptToken> Tokens;  // still to deliver
    uint64_t Due = 0;                // the next token is not delivered before this time
    bool AwaitMouseRead = false;     // mouse motion or buttons were given and not yet read
    std::deque<LiveInput> Live;      // a person's input, while keys are recorded
    int32_t DragX = 0, DragY = 0;    // a touch screen's drag not yet given to the mouse
};
extern KeyScriptState Script;

// The key press a key name stands for ("Enter", "Alt+F1", "ctrl+c"); false if there is none.
bool KeyByName(std::string_view name, uint8_t& ch, uint8_t& scan);
// The key press that types a Kamenický character: ASCII with its scan code, others with 0.
void KeyForChar(uint8_t ch, uint8_t& outChar, uint8_t& scan);

// Parses a whole script; on error the message names the line and the token.
bool ParseKeyScript(std::string_view text, std::vector<ScriptToken>& tokens, std::string& error);
// Parses a script and appends it to the queue; a script with an error queues nothing.
bool QueueKeyScript(std::string_view text, std::string& error);
// The longest key script file read: a session of a million tokens.
constexpr size_t MaxKeyScriptBytes = 16 * 1024 * 1024;
bool QueueKeyScriptFile(const std::string& path, std::string& error);
// A backend feeds the script with PumpKeyScript and a person's input with LiveKey, LiveMotion
// and LiveButtons (backend.h); a token is delivered only while the keyboard buffer is empty, so
// the script waits for the program as a person would, and after mouse motion or buttons nothing
// more comes until the program has read the mouse, so a click is never pressed and released
// unseen.

// Called by the mouse driver when the program reads the buttons.
void MouseStateRead();

// Key recording (--record-keys): every token handed to the program, from a script or from a
// person, is written as a key script with the waits that replay it at the same emulated times,
// and each game's seed as a seed token, so that the file alone replays the session.
struct KeyRecordState {
    OutputFile File;        // open while keys are recorded
    bool Delivered = true;  // a token was handed over; the next wait has not started counting
    uint64_t Reached = 0;   // when the next wait started counting
};
extern KeyRecordState KeyRecord;

// Creates the file (emptied); false with a message when it cannot be written. Every line is
// written at once; on the first failure one line on standard error says so, the session goes
// on unrecorded, and the exit code tells of the loss.
bool OpenKeyRecord(const std::string& path, std::string& error);
void CloseKeyRecord();
// Notes the seed a game has just taken.
void RecordSeed(uint32_t seed);
// Writes a token just handed to the program at time now (by PumpKeyScript).
void RecordDelivered(const ScriptToken& token, uint64_t now);
// The script text for a token, as the parser reads it back; "" when no token says it.
std::string TokenText(const ScriptToken& token);

}  // namespace platform
