/*
 * Turns key script text into tokens and hands the emulated keyboard and mouse at most one of them
 * per poll. A Parser appends tokens to a queue in Script; PumpKeyScript takes the front one once
 * the program has emptied the key buffer and read the mouse, passes it to Deliver and then notes
 * it with RecordDelivered. A person's input goes straight to the devices, but while a recording is
 * open it waits in Script.Live and passes through the same pump, so that a replay can repeat its
 * timing. After a mouse token nothing more comes until MouseStateRead is called.
 */
#include "platform/keyscript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/datadir.h"
#include "platform/graph.h"
#include "platform/keyboard.h"
#include "platform/messages.h"
#include "platform/mouse.h"
#include "platform/png.h"
#include "platform/random.h"

namespace platform {

KeyScriptState Script;

namespace {

// Char 0 marks an extended key, which is told from others by its scan code alone.
struct Press {
    uint8_t Char, Scan;
};

// A named key as the PC keyboard BIOS reports it, alone and with each modifier.
struct NamedKey {
    std::string_view Name;
    Press Plain, Shift, Ctrl, Alt;
};

// KeyName takes the first row that fits, so the order counts as soon as two rows share a code.
// Names are matched whole and without regard to case.
constexpr std::array<NamedKey, 27> NamedKeys = {{
    {"Enter", {0x0D, 0x1C}, {0x0D, 0x1C}, {0x0A, 0x1C}, {0, 0x1C}},
    {"Esc", {0x1B, 0x01}, {0x1B, 0x01}, {0x1B, 0x01}, {0, 0x01}},
    {"Tab", {0x09, 0x0F}, {0, 0x0F}, {0, 0x94}, {0, 0xA5}},
    {"Space", {0x20, 0x39}, {0x20, 0x39}, {0x20, 0x39}, {0x20, 0x39}},
    {"Backspace", {0x08, 0x0E}, {0x08, 0x0E}, {0x7F, 0x0E}, {0, 0x0E}},
    {"Up", {0, 0x48}, {0, 0x48}, {0, 0x8D}, {0, 0x98}},
    {"Down", {0, 0x50}, {0, 0x50}, {0, 0x91}, {0, 0xA0}},
    {"Left", {0, 0x4B}, {0, 0x4B}, {0, 0x73}, {0, 0x9B}},
    {"Right", {0, 0x4D}, {0, 0x4D}, {0, 0x74}, {0, 0x9D}},
    {"Home", {0, 0x47}, {0, 0x47}, {0, 0x77}, {0, 0x97}},
    {"End", {0, 0x4F}, {0, 0x4F}, {0, 0x75}, {0, 0x9F}},
    {"PgUp", {0, 0x49}, {0, 0x49}, {0, 0x84}, {0, 0x99}},
    {"PgDn", {0, 0x51}, {0, 0x51}, {0, 0x76}, {0, 0xA1}},
    {"Ins", {0, 0x52}, {0, 0x52}, {0, 0x92}, {0, 0xA2}},
    {"Del", {0, 0x53}, {0, 0x53}, {0, 0x93}, {0, 0xA3}},
    {"F1", {0, 0x3B}, {0, 0x54}, {0, 0x5E}, {0, 0x68}},
    {"F2", {0, 0x3C}, {0, 0x55}, {0, 0x5F}, {0, 0x69}},
    {"F3", {0, 0x3D}, {0, 0x56}, {0, 0x60}, {0, 0x6A}},
    {"F4", {0, 0x3E}, {0, 0x57}, {0, 0x61}, {0, 0x6B}},
    {"F5", {0, 0x3F}, {0, 0x58}, {0, 0x62}, {0, 0x6C}},
    {"F6", {0, 0x40}, {0, 0x59}, {0, 0x63}, {0, 0x6D}},
    {"F7", {0, 0x41}, {0, 0x5A}, {0, 0x64}, {0, 0x6E}},
    {"F8", {0, 0x42}, {0, 0x5B}, {0, 0x65}, {0, 0x6F}},
    {"F9", {0, 0x43}, {0, 0x5C}, {0, 0x66}, {0, 0x70}},
    {"F10", {0, 0x44}, {0, 0x5D}, {0, 0x67}, {0, 0x71}},
    {"F11", {0, 0x85}, {0, 0x87}, {0, 0x89}, {0, 0x8B}},
    {"F12", {0, 0x86}, {0, 0x88}, {0, 0x8A}, {0, 0x8C}},
}};

// Scan codes of the US layout's keys for the printable ASCII characters 0x20..0x7E.
constexpr std::array<uint8_t, 95> AsciiScan = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34,
    0x35,  // space ! " # $ % & ' ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,  // 0..9
    0x27, 0x27, 0x33, 0x0D, 0x34, 0x35, 0x03,                    // : ; < = > ? @
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // A..Z
    0x1A, 0x2B, 0x1B, 0x07, 0x0C, 0x29,                                // [ \ ] ^ _ `
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // a..z
    0x1A, 0x2B, 0x1B, 0x29,                                            // { | } ~
};

// The casts are needed because tolower is undefined for negative values, which a plain char above
// 0x7F may have.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Alt, Ctrl and Shift with a letter or (Alt only) a digit.
bool LetterKey(char modifier, char key, uint8_t& ch, uint8_t& scan) {
    const auto lower = static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
    if (lower >= 'a' && lower <= 'z') {
        // The table starts at 0x20, so 'a' (0x61) is entry 0x41, with scan code 0x1E.
        scan = AsciiScan[lower - 0x20];
        // For the letter c: Alt gives 0, an extended key; Ctrl gives 3, its place in the alphabet;
        // Shift gives 'C'. The case in which the script wrote the letter makes no difference.
        ch = modifier == 'a'   ? 0
             : modifier == 'c' ? static_cast<uint8_t>(lower - 'a' + 1)
                               : static_cast<uint8_t>(lower - 'a' + 'A');
        return true;
    }
    if (modifier == 'a' && key >= '0' && key <= '9') {
        ch = 0;
        // The codes follow the digit row, where 0 comes after 9: Alt+1 is 0x78, Alt+9 is 0x80 and
        // Alt+0 is 0x81.
        scan = static_cast<uint8_t>(key == '0' ? 0x81 : 0x78 + (key - '1'));
        return true;
    }
    return false;
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& number) {
    if (text.empty() || text.front() == '+') return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be a number: "12x" stops at the x and fails. A value too large for
    // Number is an error rather than wrapped, and a minus sign is taken only when Number is
    // signed.
    return error == std::errc{} && end == text.data() + text.size();
}

// Tokens and Error belong to the caller. Tokens parsed before an error stay in Tokens, so the
// caller has to drop them when Run gives false.
struct Parser {
    std::string_view Text;
    size_t Pos = 0;
    int Line = 1;
    std::deque<ScriptToken>& Tokens;
    std::string& Error;

    // Returns false so that a parsing step can report and leave in one statement.
    bool Fail(std::string_view what, std::string_view token) {
        Error =
            "line " + std::to_string(Line) + ": " + std::string(what) + " '" + Shown(token) + "'";
        return false;
    }

    void SkipBlanksAndComments() {
        while (Pos < Text.size()) {
            const char ch = Text[Pos];
            // Tested before isspace, which would take the newline too and leave it uncounted. A
            // text cannot span lines, so counting here is enough to keep Line right.
            if (ch == '\n') {
                ++Line;
                ++Pos;
            } else if (ch == '#') {
                while (Pos < Text.size() && Text[Pos] != '\n') ++Pos;
            } else if (std::isspace(static_cast<unsigned char>(ch))) {
                ++Pos;
            } else {
                break;
            }
        }
    }

    // A '#' ends a token even without a blank before it: Enter#go is the key Enter and a comment.
    // A file name in shot: can therefore hold neither '#' nor whitespace.
    bool AtTokenEnd() const {
        return Pos >= Text.size() || Text[Pos] == '#' ||
               std::isspace(static_cast<unsigned char>(Text[Pos]));
    }

    // The text ends at its closing quote, which must come before the line's end. Only as far as
    // the first of the two is looked at, so many texts on one line take linear time.
    bool ParseText() {
        // start stays on the opening quote so that messages can show it, while Pos moves on to the
        // first character of the text.
        const size_t start = Pos++;
        const size_t close = Text.find_first_of("\"\n", Pos);
        // With no quote or newline left, close is npos and the length below is huge; substr cuts
        // it at the end of the script.
        if (close == std::string_view::npos || Text[close] != '"')
            return Fail("unterminated text", Text.substr(start, close - start));
        const std::string_view body = Text.substr(Pos, close - Pos);
        Pos = close + 1;
        // Something glued to the closing quote, as in "ab"c, is an error, and the message shows
        // the whole run up to the next blank or '#'.
        if (!AtTokenEnd()) {
            while (!AtTokenEnd()) ++Pos;
            return Fail("malformed token", Text.substr(start, Pos - start));
        }
        // DecodeUtf8 moves i on by one character, hence no step in the loop head. An empty text
        // adds no token.
        for (size_t i = 0; i < body.size();) {
            const size_t from = i;
            char32_t c = 0;
            if (!DecodeUtf8(body, i, c)) {
                // The whole sequence is shown: an overlong C0 AF is no slash.
                while (i < body.size() && i - from < 4 && (body[i] & 0xC0) == 0x80) ++i;
                return Fail("malformed UTF-8", body.substr(from, i - from));
            }
            const int code = codepage_detail::Encode(c);
            // Code 0 is refused as well, since a key token with Char 0 would mean an extended key.
            if (code <= 0) return Fail("character without a code", body.substr(from, i - from));
            ScriptToken token;
            token.Line = Line;
            // Each character becomes a key token of its own, so the pump can wait for the program
            // between any two of them.
            KeyForChar(static_cast<uint8_t>(code), token.Char, token.Scan);
            Tokens.push_back(token);
        }
        return true;
    }

    bool ParseWord(std::string_view word) {
        ScriptToken token;
        token.Line = Line;
        // The split is at the first colon, so a screenshot's file name may contain more of them. A
        // word without a colon can only be a key name.
        const size_t colon = word.find(':');
        const std::string_view head = word.substr(0, colon);
        const std::string_view value =
            colon == std::string_view::npos ? std::string_view{} : word.substr(colon + 1);
        if (colon == std::string_view::npos) {
            if (!KeyByName(word, token.Char, token.Scan)) return Fail("unknown token", word);
            token.Type = ScriptToken::Key;
        } else if (head == "mouse") {
            const size_t comma = value.find(',');
            token.Type = ScriptToken::Motion;
            // mouse:5,-3 gives DX 5 and DY -3. mouse:1,2,3 fails, because the second part "2,3" is
            // not a number to its end. The limits match the clamps in LiveMotion, so recorded
            // motion can be read back.
            if (comma == std::string_view::npos || !ParseNumber(value.substr(0, comma), token.DX) ||
                !ParseNumber(value.substr(comma + 1), token.DY) || token.DX < -32767 ||
                token.DX > 32767 || token.DY < -32767 || token.DY > 32767)
                return Fail("bad mouse motion (mouse:DX,DY)", word);
        } else if (head == "buttons") {
            token.Type = ScriptToken::Buttons;
            // ButtonBits is unsigned, so -1 is refused by ParseNumber; 7 is all three buttons
            // held.
            if (!ParseNumber(value, token.ButtonBits) || token.ButtonBits > 7)
                return Fail("bad buttons (buttons:0..7)", word);
        } else if (head == "wait") {
            token.Type = ScriptToken::Wait;
            if (!ParseNumber(value, token.Ms) || token.Ms > 3'600'000)
                return Fail("bad wait (wait:MS, at most an hour)", word);
        } else if (head == "shot") {
            token.Type = ScriptToken::Shot;
            if (value.empty()) return Fail("screenshot without a file name", word);
            token.File = value;
        } else if (head == "seed") {
            token.Type = ScriptToken::Seed;
            // Ms has 32 bits, so ParseNumber's own range check enforces the upper limit.
            if (!ParseNumber(value, token.Ms)) return Fail("bad seed (seed:0..4294967295)", word);
        } else {
            return Fail("unknown token", word);
        }
        Tokens.push_back(std::move(token));
        return true;
    }

    // Blanks are skipped before each token, so Pos stands on a token's first character whenever
    // the body runs. The first error ends the parse; a script of blanks and comments succeeds with
    // no tokens.
    bool Run() {
        for (SkipBlanksAndComments(); Pos < Text.size(); SkipBlanksAndComments()) {
            if (Text[Pos] == '"') {
                if (!ParseText()) return false;
                continue;
            }
            const size_t start = Pos;
            while (!AtTokenEnd() && Text[Pos] != '"') ++Pos;
            while (!AtTokenEnd()) ++Pos;
            if (!ParseWord(Text.substr(start, Pos - start))) return false;
        }
        return true;
    }
};

// Carries out one token on the emulated devices. Deciding when it may come is PumpKeyScript's
// work.
void Deliver(const ScriptToken& token) {
    switch (token.Type) {
        case ScriptToken::Key:
            PushBiosKey(token.Char, token.Scan);
            break;
        case ScriptToken::Motion:
            AddMouseMotion(token.DX, token.DY);
            break;
        case ScriptToken::Buttons:
            SetMouseButtons(token.ButtonBits);
            break;
        case ScriptToken::Shot:
            SaveScriptShot(token.File);
            break;
        // The pump uses these up at the front of the queue, before it picks a token to deliver.
        case ScriptToken::Wait:
        case ScriptToken::Seed:
            break;
    }
}

// Seed tokens take no time: each is taken as soon as it comes to the front, so that a seed
// written after the key that starts a game is in place when the game seeds.
void TakeSeeds() {
    while (!Script.Tokens.empty() && Script.Tokens.front().Type == ScriptToken::Seed) {
        SetNextSeed(Script.Tokens.front().Ms);
        Script.Tokens.pop_front();
    }
}

// A key name that gives the press, or "": for a character any key that types it (the program
// reads no scan code with a character), for an extended key the one with its scan code.
std::string KeyName(uint8_t ch, uint8_t scan) {
    for (const NamedKey& key : NamedKeys) {
        const std::pair<const char*, Press> presses[] = {
            {"", key.Plain}, {"Shift+", key.Shift}, {"Ctrl+", key.Ctrl}, {"Alt+", key.Alt}};
        for (const auto& [prefix, press] : presses) {
            const bool same = ch != 0 ? press.Char == ch : press.Char == 0 && press.Scan == scan;
            // The first match wins, rows in table order and the plain press before its modified
            // forms: character 0x08 is Backspace rather than Ctrl+H, and scan code 0x48 is Up
            // rather than Shift+Up.
            if (same) return prefix + std::string(key.Name);
        }
    }
    // Reached when no named key fits: scan code 0x1E without a character gives Alt+A, character 3
    // gives Ctrl+C. Printable characters other than the space get no name, and TokenText quotes
    // them.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (ch == 0 && scan == AsciiScan[letter - 0x20]) return std::string("Alt+") + letter;
        if (ch == letter - 'A' + 1) return std::string("Ctrl+") + letter;
    }
    // The reverse of the digit case in LetterKey: 0x78 to 0x80 are 1 to 9, and 0x81 is 0.
    if (ch == 0 && scan >= 0x78 && scan <= 0x81)
        return "Alt+" + std::string(1, scan == 0x81 ? '0' : static_cast<char>('1' + scan - 0x78));
    return "";
}

}  // namespace

// On failure ch and scan are left as they were.
bool KeyByName(std::string_view name, uint8_t& ch, uint8_t& scan) {
    char modifier = 0;
    for (const auto& [prefix, code] : {std::pair{"Shift+", 's'}, {"Ctrl+", 'c'}, {"Alt+", 'a'}}) {
        const std::string_view p = prefix;
        // The name must be longer than the prefix, so a bare "Ctrl+" is not stripped to nothing.
        // One modifier at most is taken off: "Ctrl+Alt+F1" leaves "Alt+F1", which matches no row.
        if (name.size() > p.size() && SameName(name.substr(0, p.size()), p)) {
            modifier = code;
            name.remove_prefix(p.size());
            break;
        }
    }
    for (const NamedKey& key : NamedKeys) {
        if (!SameName(key.Name, name)) continue;
        const Press press = modifier == 's'   ? key.Shift
                            : modifier == 'c' ? key.Ctrl
                            : modifier == 'a' ? key.Alt
                                              : key.Plain;
        ch = press.Char;
        scan = press.Scan;
        return true;
    }
    // A single character without a modifier is no key name; a script types it as a "text".
    return modifier != 0 && name.size() == 1 && LetterKey(modifier, name[0], ch, scan);
}

void KeyForChar(uint8_t ch, uint8_t& outChar, uint8_t& scan) {
    outChar = ch;
    scan = 0;
    if (ch >= 0x20 && ch <= 0x7E) scan = AsciiScan[ch - 0x20];
    // These four get the scan codes of Enter, Esc, Tab and Backspace, as in their plain presses in
    // NamedKeys. Other characters outside 0x20 to 0x7E keep 0.
    if (ch == 0x0D) scan = 0x1C;
    if (ch == 0x1B) scan = 0x01;
    if (ch == 0x09) scan = 0x0F;
    if (ch == 0x08) scan = 0x0E;
}

// Parses into a queue of its own, so the script being played is untouched. On an error tokens
// comes back empty.
bool ParseKeyScript(std::string_view text, std::vector<ScriptToken>& tokens, std::string& error) {
    std::deque<ScriptToken> parsed;
    error.clear();
    Parser parser{.Text = text, .Tokens = parsed, .Error = error};
    tokens.clear();
    if (!parser.Run()) return false;
    tokens.assign(std::make_move_iterator(parsed.begin()), std::make_move_iterator(parsed.end()));
    return true;
}

// The tokens go straight onto the queue, which grows without copies, and come off again on an
// error. A 16 MB script of one text (16 million keys) takes 1.1 GB so, against 2.2 GB parsed
// apart and copied.
bool QueueKeyScript(std::string_view text, std::string& error) {
    // Tokens queued by earlier scripts must survive an error in this one: with 5 waiting and a
    // mistake in the third new token, the queue has grown to 7 and is cut back to 5.
    const size_t before = Script.Tokens.size();
    error.clear();
    Parser parser{.Text = text, .Tokens = Script.Tokens, .Error = error};
    if (parser.Run()) return true;
    Script.Tokens.resize(before);
    return false;
}

// A failed read counts, not only a failed open: a directory opens but cannot be read. Only a
// regular file of at most MaxKeyScriptBytes is read: a pipe would block the start, a device
// such as /dev/zero never ends. The open does not wait for a pipe's writer.
bool QueueKeyScriptFile(const std::string& path, std::string& error) {
    const std::string name = "the key script '" + Shown(path) + "'";
    const Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    // fstat asks about the file already open, so the checks below hold for the very file that is
    // read, even if the path is given to another meanwhile.
    if (file.Fd < 0 || fstat(file.Fd, &info) != 0) {
        error = "cannot read " + name + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "cannot read " + name + ": " +
                (S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file");
        return false;
    }
    std::string text;
    char block[65536];
    ssize_t count = 0;
    // The length is checked while reading instead of trusting the size from fstat, as the file may
    // still grow. The text ends up at most one block over the limit, and a file of exactly the
    // limit is accepted.
    while ((count = read(file.Fd, block, sizeof block)) > 0 && text.size() <= MaxKeyScriptBytes)
        text.append(block, static_cast<size_t>(count));
    if (count < 0) {
        error = "cannot read " + name + ": " + std::strerror(errno);
        return false;
    }
    if (text.size() > MaxKeyScriptBytes) {
        error = name + " is longer than 16 MB";
        return false;
    }
    if (QueueKeyScript(text, error)) return true;
    error = Shown(path) + ", " + error;
    return false;
}

// Looks at scripted tokens alone: a person's held input does not count, and a wait at the script's
// end is gone once the pump has moved it into Due.
bool KeyScriptDry() {
    return Script.Tokens.empty();
}

std::string TokenText(const ScriptToken& token) {
    switch (token.Type) {
        case ScriptToken::Key: {
            const std::string name = KeyName(token.Char, token.Scan);
            // An empty result means that no token can say this press: a control character or
            // extended key without a name, or the quote, which would end a text.
            if (!name.empty() || token.Char < 0x20 || token.Char == '"') return name;
            // Char is a code page byte, while a script is read as UTF-8, so it is converted.
            return "\"" + ToUtf8(std::string(1, static_cast<char>(token.Char))) + "\"";
        }
        case ScriptToken::Motion:
            return "mouse:" + std::to_string(token.DX) + "," + std::to_string(token.DY);
        case ScriptToken::Buttons:
            return "buttons:" + std::to_string(token.ButtonBits);
        case ScriptToken::Wait:
            return "wait:" + std::to_string(token.Ms);
        case ScriptToken::Shot:
            return "shot:" + token.File;
        case ScriptToken::Seed:
            return "seed:" + std::to_string(token.Ms);
    }
    return "";
}

// Called with the emulated time at each poll. A call that finds keys still in the buffer or the
// mouse unread delivers nothing, though seeds at the front are taken even then.
void PumpKeyScript(uint64_t now) {
    // Nothing scripted, nothing live and no wait to start: the program polls so in most games.
    if (Script.Tokens.empty() && Script.Live.empty() && !KeyRecord.Delivered) return;
    TakeSeeds();
    if (!Keyboard.Buffer.empty() || Script.AwaitMouseRead) return;
    // The first poll to get here after a delivery starts the next recorded wait. If that is at
    // 1040 and the next token goes out at 1100, the recording says wait:60; a replay reaches the
    // wait at 1040 too and sets Due to 1100.
    if (KeyRecord.Delivered) {
        KeyRecord.Delivered = false;
        KeyRecord.Reached = now;
    }
    // Waits count from the poll that reaches them, when the program has taken every key.
    while (!Script.Tokens.empty() && Script.Tokens.front().Type == ScriptToken::Wait) {
        // Waits in a row add up: at 1000, wait:50 and wait:20 set Due to 1050 and then 1070. A Due
        // already past counts from now.
        const uint64_t from = Script.Due > now ? Script.Due : now;
        Script.Due = from + Script.Tokens.front().Ms;
        Script.Tokens.pop_front();
        TakeSeeds();
    }
    const bool scripted = !Script.Tokens.empty() && now >= Script.Due;
    // A scripted token that is due goes first. Otherwise a person's input may pass, even during a
    // script's wait, provided that it arrived in an earlier millisecond.
    if (!scripted && (Script.Live.empty() || Script.Live.front().Arrived >= now)) return;
    ScriptToken token;
    if (scripted) {
        token = std::move(Script.Tokens.front());
        Script.Tokens.pop_front();
    } else {
        token = std::move(Script.Live.front().Token);
        Script.Live.pop_front();
    }
    // Closes the check at the top of this function to later polls until the program reads the
    // mouse, so that a press and its release are seen separately.
    Script.AwaitMouseRead = token.Type == ScriptToken::Motion || token.Type == ScriptToken::Buttons;
    Deliver(token);
    // Sets KeyRecord.Delivered even when no recording is open.
    RecordDelivered(token, now);
    // A seed right behind the key must be set now, since the program may act on the key before it
    // polls again.
    TakeSeeds();
}

// Reopens the pump after a mouse token. MouseInterrupt calls it even when no mouse is present;
// otherwise a script with mouse tokens would stall there.
void MouseStateRead() {
    Script.AwaitMouseRead = false;
}

// While recording, the key is held for the pump, which delivers at moments that a replayed script
// can repeat.
void LiveKey(uint8_t ch, uint8_t scan) {
    if (!IsOpen(KeyRecord.File)) {
        PushBiosKey(ch, scan);
        return;
    }
    // Held keys beyond what the BIOS buffer holds are lost, as they would be there.
    size_t held = 0;
    for (const LiveInput& input : Script.Live) held += input.Token.Type == ScriptToken::Key;
    if (held >= KeyBufferSize) return;
    ScriptToken token;
    token.Char = ch;
    token.Scan = scan;
    Script.Live.push_back({token, Milliseconds()});
}

// Just adds to the distance owed; FeedDrag pays it out. What goes beyond 32767 either way is
// dropped.
void LiveDrag(int32_t dx, int32_t dy) {
    Script.DragX = std::clamp(Script.DragX + dx, -32767, 32767);
    Script.DragY = std::clamp(Script.DragY + dy, -32767, 32767);
}

// The next step of a drag, once the mouse has no motion waiting to be read.
void FeedDrag() {
    constexpr int DragStep = 6;  // one more than the game's threshold: one cell a step
    if ((Script.DragX == 0 && Script.DragY == 0) || Mouse.MickeysX != 0 || Mouse.MickeysY != 0)
        return;
    // A step already delivered has to be read first, and one still held in Live must leave first,
    // or LiveMotion would merge the new step into it.
    if (Script.AwaitMouseRead) return;
    for (const LiveInput& input : Script.Live)
        if (input.Token.Type == ScriptToken::Motion) return;
    // A drag of 20 goes out as 6, 6, 6 and 2. Both axes move in the same step, and what is taken
    // is subtracted from the distance owed.
    const int dx = std::clamp(Script.DragX, -DragStep, DragStep);
    const int dy = std::clamp(Script.DragY, -DragStep, DragStep);
    Script.DragX -= dx;
    Script.DragY -= dy;
    LiveMotion(dx, dy);
}

void LiveMotion(int32_t dx, int32_t dy) {
    if (!IsOpen(KeyRecord.File)) {
        AddMouseMotion(dx, dy);
        return;
    }
    // Motion not yet taken grows, rather than queueing a token for every event.
    if (!Script.Live.empty() && Script.Live.back().Token.Type == ScriptToken::Motion) {
        // Growing is limited to the last entry, so motion made after a button change stays behind
        // it. Arrived keeps the time of the first motion.
        ScriptToken& held = Script.Live.back().Token;
        held.DX = std::clamp(held.DX + dx, -32767, 32767);
        held.DY = std::clamp(held.DY + dy, -32767, 32767);
        return;
    }
    ScriptToken token;
    token.Type = ScriptToken::Motion;
    // Keeps the motion within what ParseWord accepts, so that the recorded token can be replayed.
    token.DX = std::clamp(dx, -32767, 32767);
    token.DY = std::clamp(dy, -32767, 32767);
    Script.Live.push_back({token, Milliseconds()});
}

void LiveButtons(uint16_t buttons) {
    if (!IsOpen(KeyRecord.File)) {
        SetMouseButtons(buttons);
        return;
    }
    ScriptToken token;
    token.Type = ScriptToken::Buttons;
    // Three bits, the range that buttons: accepts. Changes are queued one by one and not merged,
    // so a quick press and release both reach the program.
    token.ButtonBits = buttons & 7;
    Script.Live.push_back({token, Milliseconds()});
}

}  // namespace platform
