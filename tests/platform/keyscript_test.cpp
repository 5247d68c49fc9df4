/*
 * These tests follow a key script from its text to the program that reads it, and back to text as
 * a recording. ParseKeyScript turns text into tokens or refuses the whole script with a message,
 * and TokenText does the reverse. The Delivery tests queue tokens and then act as the program:
 * polls of keyboard, mouse and clock hand the tokens over, paced by emulated time and by what has
 * been read so far. The Recording tests also open a file before the input starts, and close it
 * before comparing what was written. The queue, key buffer, mouse and clock are globals that the
 * fixtures reset through UseHeadless.
 */
#include "platform/keyscript.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/options.h"
#include "platform/random.h"
#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;
using platform::ScriptToken;

// A parse error is reported here without stopping the caller, which then goes on with whatever
// tokens it got. Callers check the size, or use at(), before they index the result.
std::vector<ScriptToken> Parse(std::string_view text) {
    std::vector<ScriptToken> tokens;
    std::string error;
    EXPECT_TRUE(platform::ParseKeyScript(text, tokens, error)) << error;
    return tokens;
}

TEST(KeyScript, KeyNamesGiveTheBiosCharacterAndScanCode) {
    struct Case {
        const char* name;
        uint8_t ch, scan;
    };
    // Extended keys have character 0 and are known by their scan code alone, so a modifier may
    // change either part: Tab is 9 with 0x0F, Shift+Tab is 0 with the same 0x0F, and Ctrl+Left has
    // a scan code of its own. The last two rows show that the case of a name does not matter.
    const Case cases[] = {
        {"Enter", 13, 0x1C},    {"Esc", 27, 0x01},
        {"Tab", 9, 0x0F},       {"Space", 32, 0x39},
        {"Backspace", 8, 0x0E}, {"Up", 0, 0x48},
        {"Down", 0, 0x50},      {"Left", 0, 0x4B},
        {"Right", 0, 0x4D},     {"Home", 0, 0x47},
        {"End", 0, 0x4F},       {"PgUp", 0, 0x49},
        {"PgDn", 0, 0x51},      {"Ins", 0, 0x52},
        {"Del", 0, 0x53},       {"F1", 0, 0x3B},
        {"F2", 0, 0x3C},        {"F9", 0, 0x43},
        {"F10", 0, 0x44},       {"F11", 0, 0x85},
        {"F12", 0, 0x86},       {"Shift+F1", 0, 0x54},
        {"Ctrl+F1", 0, 0x5E},   {"Alt+F1", 0, 0x68},
        {"Shift+F10", 0, 0x5D}, {"Ctrl+F10", 0, 0x67},
        {"Alt+F10", 0, 0x71},   {"Alt+F12", 0, 0x8C},
        {"Shift+Tab", 0, 0x0F}, {"Ctrl+Enter", 10, 0x1C},
        {"Ctrl+Left", 0, 0x73}, {"Ctrl+Right", 0, 0x74},
        {"Ctrl+PgUp", 0, 0x84}, {"Ctrl+Backspace", 0x7F, 0x0E},
        {"Alt+X", 0, 0x2D},     {"Alt+a", 0, 0x1E},
        {"Alt+1", 0, 0x78},     {"Alt+0", 0, 0x81},
        {"Ctrl+C", 3, 0x2E},    {"Shift+q", 'Q', 0x10},
        {"enter", 13, 0x1C},    {"ALT+f1", 0, 0x68},
    };
    for (const Case& c : cases) {
        const auto tokens = Parse(c.name);
        ASSERT_EQ(tokens.size(), 1u) << c.name;
        EXPECT_EQ(tokens[0].Type, ScriptToken::Key) << c.name;
        EXPECT_EQ(tokens[0].Char, c.ch) << c.name;
        EXPECT_EQ(tokens[0].Scan, c.scan) << c.name;
    }
}

TEST(KeyScript, TextTypesKamenickyCharactersWithScanCodes) {
    // The text ends in a single backslash before its closing quote. It is typed as a plain
    // character and does not escape the quote, otherwise the text would be unterminated. The
    // letter č becomes the one byte 0x87 and has no scan code.
    const auto tokens = Parse("\"aZ1 č\\\"");
    const uint8_t expected[][2] = {{'a', 0x1E}, {'Z', 0x2C}, {'1', 0x02},
                                   {' ', 0x39}, {0x87, 0},   {'\\', 0x2B}};
    ASSERT_EQ(tokens.size(), std::size(expected));
    for (size_t i = 0; i < tokens.size(); ++i) {
        EXPECT_EQ(tokens[i].Char, expected[i][0]) << i;
        EXPECT_EQ(tokens[i].Scan, expected[i][1]) << i;
    }
}

TEST(KeyScript, OtherTokensAndComments) {
    const auto tokens = Parse(
        "# a comment line\n"
        "mouse:-7,12 buttons:5   # trailing comment \"not text\"\n"
        "wait:250\tshot:out/a.png \"# kept\"");
    // Four tokens with a prefix are followed by one token for each of the six characters of "#
    // kept". Inside quotes # is text, and inside a comment a quote opens nothing.
    ASSERT_EQ(tokens.size(), 4u + 6u);
    EXPECT_EQ(tokens[0].Type, ScriptToken::Motion);
    EXPECT_EQ(tokens[0].DX, -7);
    EXPECT_EQ(tokens[0].DY, 12);
    EXPECT_EQ(tokens[0].Line, 2);
    EXPECT_EQ(tokens[1].Type, ScriptToken::Buttons);
    EXPECT_EQ(tokens[1].ButtonBits, 5);
    EXPECT_EQ(tokens[2].Type, ScriptToken::Wait);
    EXPECT_EQ(tokens[2].Ms, 250u);
    EXPECT_EQ(tokens[3].Type, ScriptToken::Shot);
    EXPECT_EQ(tokens[3].File, "out/a.png");
    EXPECT_EQ(tokens[4].Char, '#');
}

TEST(KeyScript, BadScriptsAreRefusedWithLineAndToken) {
    struct Case {
        const char* script;
        const char* message;
    };
    // Numbers are tested just past their limits: buttons:8 needs a fourth bit, and seed:4294967296
    // is 2^32, one more than a seed can hold. Control characters and broken UTF-8 are named in the
    // message as \x escapes, never as raw bytes, and for the text a\xff only the bad byte is
    // named.
    const Case cases[] = {
        {"Enter\nEnter Foo", "line 2: unknown token 'Foo'"},
        {"\n\nCtrl+Alt+Del", "line 3: unknown token 'Ctrl+Alt+Del'"},
        {"Alt+", "line 1: unknown token 'Alt+'"},
        {"Shift+1", "line 1: unknown token 'Shift+1'"},
        {"F13", "line 1: unknown token 'F13'"},
        {"mouse:3", "line 1: bad mouse motion (mouse:DX,DY) 'mouse:3'"},
        {"mouse:1,x", "line 1: bad mouse motion (mouse:DX,DY) 'mouse:1,x'"},
        {"mouse:40000,0", "line 1: bad mouse motion (mouse:DX,DY) 'mouse:40000,0'"},
        {"buttons:8", "line 1: bad buttons (buttons:0..7) 'buttons:8'"},
        {"wait:-5", "line 1: bad wait (wait:MS, at most an hour) 'wait:-5'"},
        {"wait:", "line 1: bad wait (wait:MS, at most an hour) 'wait:'"},
        {"shot:", "line 1: screenshot without a file name 'shot:'"},
        {"Esc\n\"open\nEnter", "line 2: unterminated text '\"open'"},
        {"\"ab\"cd", "line 1: malformed token '\"ab\"cd'"},
        {"Enter\"x\"", "line 1: unknown token 'Enter\"x\"'"},
        {"\"€\"", "line 1: character without a code '€'"},
        {"\"\xc0\xaf\"", "line 1: malformed UTF-8 '\\xc0\\xaf'"},  // an overlong slash
        {"\"\xe0\x80\xaf\"", "line 1: malformed UTF-8 '\\xe0\\x80\\xaf'"},
        {"\"\xed\xa0\x80\"", "line 1: malformed UTF-8 '\\xed\\xa0\\x80'"},  // a surrogate
        {"\"a\xff\"", "line 1: malformed UTF-8 '\\xff'"},
        {"\x1b]0;x\x07", "line 1: unknown token '\\x1b]0;x\\x07'"},
        {"\"\x1b[2J", "line 1: unterminated text '\"\\x1b[2J'"},
        {"seed:", "line 1: bad seed (seed:0..4294967295) 'seed:'"},
        {"seed:-1", "line 1: bad seed (seed:0..4294967295) 'seed:-1'"},
        {"seed:4294967296", "line 1: bad seed (seed:0..4294967295) 'seed:4294967296'"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptToken> tokens;
        std::string error;
        EXPECT_FALSE(platform::ParseKeyScript(c.script, tokens, error)) << c.script;
        EXPECT_EQ(error, c.message);
        // The first case has two good Enter tokens before the bad one, so this also checks that a
        // refused script hands back no part of itself.
        EXPECT_TRUE(tokens.empty());
    }
}

// What a recording writes for a token is read back as the same input: the same character, and
// for an extended key the same scan code.
TEST(KeyScript, TokenTextReadsBackAsTheSameInput) {
    std::vector<ScriptToken> presses;
    for (const char* name :
         {"Enter",     "Ctrl+Enter",     "Esc",       "Tab",       "Shift+Tab", "Space",
          "Backspace", "Ctrl+Backspace", "Up",        "Ctrl+Left", "Alt+Right", "Home",
          "End",       "PgUp",           "Ctrl+PgDn", "Ins",       "Alt+Del",   "F1",
          "Shift+F1",  "Ctrl+F1",        "Alt+F1",    "F11",       "Alt+F12",   "Alt+X",
          "Alt+1",     "Alt+0",          "Ctrl+C",    "Ctrl+Z"})
        presses.push_back(Parse(name).at(0));
    // The double quote has no written form and is checked on its own below. 0x7F is what
    // Ctrl+Backspace gives, which is already among the names above.
    for (int ch = 0x20; ch <= 0xFF; ++ch) {
        if (ch == '"' || ch == 0x7F) continue;
        ScriptToken typed;
        typed.Char = static_cast<uint8_t>(ch);
        typed.Scan = 0x03;  // the key of another layout: not needed to type the character
        presses.push_back(typed);
    }
    for (const ScriptToken& press : presses) {
        const std::string text = platform::TokenText(press);
        SCOPED_TRACE(text);
        const auto back = Parse(text);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].Char, press.Char);
        // A typed character gets its scan code anew when it is read back. The letter 'a' goes in
        // with 0x03 here and comes back with 0x1E, the code of its own key, so the scan codes are
        // compared only where the character is 0.
        if (press.Char == 0) {
            EXPECT_EQ(back[0].Scan, press.Scan);
        }
    }
    ScriptToken quote;
    quote.Char = '"';
    EXPECT_EQ(platform::TokenText(quote), "") << "no text can hold a double quote";

    const std::string others = "mouse:-7,12 buttons:5 wait:250 shot:a.png seed:4294967295";
    std::string written;
    for (const ScriptToken& token : Parse(others))
        written += (written.empty() ? "" : " ") + platform::TokenText(token);
    EXPECT_EQ(written, others);
}

// The refused script starts with a valid Esc. The one token left must be the Enter of the earlier
// script: a failed load neither adds to the queue nor clears it.
TEST(KeyScript, BadScriptQueuesNothing) {
    platform::headless::UseHeadless();
    std::string error;
    ASSERT_TRUE(platform::headless::LoadKeyScript("Enter", error));
    EXPECT_FALSE(platform::headless::LoadKeyScript("Esc Nonsense", error));
    EXPECT_EQ(platform::Script.Tokens.size(), 1u);
}

// A token of any length is named in the message cut short.
TEST(KeyScript, LongTokenIsCutInTheMessage) {
    std::vector<ScriptToken> tokens;
    std::string error;
    EXPECT_FALSE(platform::ParseKeyScript("Enter " + std::string(10'000'000, 'x'), tokens, error));
    EXPECT_EQ(error, "line 1: unknown token '" + std::string(100, 'x') + "...'");
}

// Only a regular file of at most 16 MB is read: a pipe would block, /dev/zero never end.
TEST(KeyScript, ScriptFileThatCannotBeReadIsRefused) {
    platform::headless::UseHeadless();
    const fs::path folder =
        fs::temp_directory_path() / ("rubavec_scripts_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    // Writes a file of exactly the given size: five bytes of "Esc #" and the rest a comment, so
    // that however long it is, it holds one token. The stream is a temporary, closed at the end of
    // its statement, so the file is complete when its path is returned. Sizes below 5 would wrap
    // around in the subtraction.
    const auto sized = [&](const std::string& name, size_t bytes) {
        std::ofstream(folder / name, std::ios::binary) << "Esc #" << std::string(bytes - 5, 'x');
        return (folder / name).string();
    };
    struct Case {
        std::string Path, Reason;
    };
    const Case cases[] = {
        {folder.string(), ": Is a directory"},
        {(folder / "no such script.keys").string(), ": No such file or directory"},
        {(folder / "pipe").string(), ": not a regular file"},
        {"/dev/zero", ": not a regular file"},
        {sized("long.keys", platform::MaxKeyScriptBytes + 1), " is longer than 16 MB"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(platform::QueueKeyScriptFile(c.Path, error)) << c.Path;
        // Reasons that begin with a colon belong to files that could not be read and get "cannot
        // read " in front. The file that is too long gives a plain sentence without it.
        const std::string prefix = c.Reason.front() == ':' ? "cannot read " : "";
        EXPECT_EQ(error, prefix + "the key script '" + c.Path + "'" + c.Reason);
    }
    EXPECT_TRUE(platform::Script.Tokens.empty());
    std::string error;
    // A file of exactly the limit is still accepted; the one refused above was a single byte
    // longer.
    EXPECT_TRUE(
        platform::QueueKeyScriptFile(sized("full.keys", platform::MaxKeyScriptBytes), error))
        << error;
    EXPECT_EQ(platform::Script.Tokens.size(), 1u);
    fs::remove_all(folder);
}

// Starts each test with a fresh emulated PC at time 0. A failed assertion in Load leaves only
// Load, so the test itself runs on, with the failure recorded.
class Delivery : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::headless::UseHeadless();
        platform::Display.Dirty = false;
    }
    void Load(std::string_view script) {
        std::string error;
        ASSERT_TRUE(platform::headless::LoadKeyScript(script, error)) << error;
    }
    uint64_t Now() const { return platform::headless::Headless.Now; }
};

// The second poll finds 'a' still in the buffer and hands over nothing, so the size stays 1. Each
// read then lets the next key in.
TEST_F(Delivery, OneTokenPerPollAndOnlyIntoAnEmptyBuffer) {
    Load("\"ab\" Enter");
    EXPECT_TRUE(platform::BiosKeyWaiting());
    EXPECT_TRUE(platform::BiosKeyWaiting());  // 'b' waits until 'a' is taken
    EXPECT_EQ(platform::Keyboard.Buffer.size(), 1u);
    EXPECT_EQ(platform::BiosReadKey().Char, 'a');
    EXPECT_EQ(platform::BiosReadKey().Char, 'b');
    const platform::KeyStroke enter = platform::BiosReadKey();
    EXPECT_EQ(enter.Char, 13);
    EXPECT_EQ(enter.Scan, 0x1C);
    EXPECT_TRUE(platform::headless::ScriptDry());
    EXPECT_EQ(Now(), 0u);  // every key was there at the first poll
}

TEST_F(Delivery, WaitDelaysTheNextTokenFromThePollThatReachesIt) {
    Load("Esc wait:100 wait:50 Enter");
    EXPECT_EQ(platform::BiosReadKey().Char, 27);
    platform::Pause(1000);  // the program is busy; the wait starts when it polls again
    EXPECT_EQ(platform::BiosReadKey().Char, 13);
    // Esc is read at 0 and the pause ends at 1000. The wait of 100 is reached there and lasts
    // until 1100, the wait of 50 follows it until 1150, and Enter comes at that moment. Waits in a
    // row add up, and the time spent in the pause is not taken off them.
    EXPECT_EQ(Now(), 1150u);  // typed the moment it is due
}

// The emulated clock runs on past 2^32 ms (49.7 days): 1,194 one-hour waits last 1,194 hours,
// and a wait across the old wrap lasts what it says.
TEST_F(Delivery, WaitsAddUpPastFortyNineDays) {
    // 1,193 hours are 4,294,800,000 ms, just under 2^32 = 4,294,967,296, and 1,194 hours are
    // 4,298,400,000, so the last of the long waits is the one that crosses the limit.
    std::string script;
    for (int i = 0; i < 1194; ++i) script += "wait:3600000 Enter ";
    Load(script + "wait:10 Esc");
    uint64_t now = 0;
    for (int hour = 1; hour <= 1194; ++hour) {
        platform::PumpKeyScript(now);  // reaches the wait
        // One millisecond before the wait is over nothing may come; the key is due exactly at the
        // full hour.
        platform::PumpKeyScript(now + 3'599'999);
        ASSERT_TRUE(platform::Keyboard.Buffer.empty()) << "hour " << hour;
        now += 3'600'000;
        platform::PumpKeyScript(now);
        ASSERT_EQ(platform::Keyboard.Buffer.size(), 1u) << "hour " << hour;
        // The next key is delivered only into an empty buffer, so this one has to be taken out
        // before the next round.
        platform::Keyboard.Buffer.clear();
    }
    // The loop passed its own times to PumpKeyScript and left the clocks alone. Both are set to
    // the same value before BiosReadKey goes by them again; the wait of 10 then ends at
    // 4,298,400,010.
    platform::headless::Headless.Now = platform::Clock.Emulated = now;
    EXPECT_EQ(platform::BiosReadKey().Char, 27);
    EXPECT_EQ(platform::Milliseconds(), 4'298'400'010u);
    EXPECT_EQ(Now(), 4'298'400'010u);
}

// Each mouse token waits until the program has read the buttons once, so that a quick click
// is seen pressed and then released, and two motions are read apart.
TEST_F(Delivery, MouseTokensReachTheDriverOneReadAtATime) {
    Load("mouse:9,-4 buttons:1 buttons:0 mouse:2,0 Enter");
    // Calls the DOS mouse driver as a program would: function 3 returns the buttons in BX,
    // function 11 the motion since its last call in CX and DX. These are unsigned 16-bit
    // registers, so motion is cast to a signed type before comparing: -4 arrives as 0xFFFC.
    auto read = [](uint16_t function) {
        platform::MouseRegisters regs{.AX = function};
        platform::MouseInterrupt(regs);
        return regs;
    };
    platform::BiosKeyWaiting();  // a keyboard poll takes the motion
    EXPECT_EQ(read(3).BX, 0);    // the next mouse poll gives nothing further
    const platform::MouseRegisters motion = read(11);
    EXPECT_EQ(static_cast<int16_t>(motion.CX), 9);
    EXPECT_EQ(static_cast<int16_t>(motion.DX), -4);
    platform::BiosKeyWaiting();
    EXPECT_EQ(read(3).BX, 1);  // pressed ...
    platform::BiosKeyWaiting();
    EXPECT_EQ(read(3).BX, 0);  // ... and released
    // The first motion was used up by the earlier read, and function 11 does not fetch the next
    // token by itself, so the result is 0 although mouse:2,0 is next in the script.
    EXPECT_EQ(static_cast<int16_t>(read(11).CX), 0);
    EXPECT_EQ(read(3).BX, 0);  // this poll takes the second motion and reads the buttons
    EXPECT_EQ(static_cast<int16_t>(read(11).CX), 2);
    EXPECT_TRUE(platform::BiosKeyWaiting());
}

TEST_F(Delivery, DryScriptEndsAfterTenSecondsOfPolling) {
    int ended = 0;
    const auto saved = platform::headless::OnScriptEnd;
    // A counter takes the place of the action that would end the run. It refers to a local
    // variable, so the saved action has to be put back before the test returns.
    platform::headless::OnScriptEnd = [&] { ++ended; };
    Load("Enter");
    platform::BiosReadKey();
    for (int i = 0; i < 9999; ++i) platform::PollTick();
    platform::Pause(10);  // a timed pause starts the count again
    for (int i = 0; i < 9999; ++i) platform::PollTick();
    // 9,999 polls on either side of the pause are nearly twenty thousand in all, yet neither
    // stretch reaches the limit. The next poll is the 10,000th since the pause and ends the script
    // once.
    EXPECT_EQ(ended, 0);
    platform::PollTick();
    EXPECT_EQ(ended, 1);
    platform::headless::OnScriptEnd = saved;
}

TEST_F(Delivery, PendingWaitIsNotADryScript) {
    int ended = 0;
    const auto saved = platform::headless::OnScriptEnd;
    platform::headless::OnScriptEnd = [&] { ++ended; };
    // The wait is twice as long as the ten seconds after which a dry script ends, so the count
    // must not run while a token is still to come.
    Load("wait:20000 Enter");
    EXPECT_EQ(platform::BiosReadKey().Char, 13);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(Now(), 20000u);
    platform::headless::OnScriptEnd = saved;
}

// A seed is taken the moment the key before it has been, so that the game that key starts
// seeds with it; only that game does.
TEST_F(Delivery, SeedTokenSeedsTheNextGameOnly) {
    platform::SetFixedSeed(5);
    Load("Enter seed:77 Esc");
    EXPECT_EQ(platform::BiosReadKey().Char, 13);
    // There is no poll between reading Enter and this call, so the seed must already have been
    // taken. The first call uses 77 from the script, and the second falls back to the fixed 5.
    platform::Randomize();
    EXPECT_EQ(platform::RandSeed, 77u);
    platform::Randomize();
    EXPECT_EQ(platform::RandSeed, 5u);
    platform::SetFixedSeed(std::nullopt);
}

// Opens the recording after the base class has reset the platform, so that the reset cannot touch
// it. If the file cannot be opened, the failure in SetUp keeps the test body from running.
class Recording : public Delivery {
  protected:
    void SetUp() override {
        Delivery::SetUp();
        std::string error;
        ASSERT_TRUE(platform::OpenKeyRecord(Path, error)) << error;
    }
    void TearDown() override { platform::CloseKeyRecord(); }
    // The recording without its first line, a comment.
    std::string Written() {
        // The file is closed first so that all of it can be read back. TearDown closes it once
        // more, so closing has to stay harmless when nothing is open.
        platform::CloseKeyRecord();
        std::ifstream file(Path);
        std::string line, text;
        std::getline(file, line);
        while (std::getline(file, line)) text += line + "\n";
        return text;
    }
    const std::string Path = (scratch::Folder() / "recording.keys").string();
};

// A person's input waits for a later millisecond of the program's time and then comes as a
// script's tokens would: keys into an empty buffer, mouse tokens one read at a time, motion not
// yet taken added together. What was handed over is written with the waits between.
TEST_F(Recording, LiveInputIsHandedOverAsTokensAndWritten) {
    platform::LiveKey('a', 0x1E);
    platform::LiveKey(0, 0x3B);
    EXPECT_FALSE(platform::BiosKeyWaiting()) << "taken in the millisecond it came";
    platform::PollTick();
    EXPECT_TRUE(platform::BiosKeyWaiting());
    EXPECT_EQ(platform::BiosReadKey().Char, 'a');
    EXPECT_EQ(platform::BiosReadKey().Scan, 0x3B);
    platform::LiveMotion(3, 0);
    platform::LiveMotion(2, -1);
    platform::LiveButtons(1);
    platform::Randomize();
    // The motion goes out on the first of these ticks as the sum (3,0) + (2,-1) = (5,-1). The
    // other ticks bring nothing, because the buttons have not been read since.
    for (int i = 0; i < 4; ++i) platform::PollTick();
    EXPECT_EQ(platform::Mouse.Buttons, 0) << "the buttons wait until the motion has been read";
    platform::MouseRegisters regs{.AX = 11};
    platform::MouseInterrupt(regs);
    EXPECT_EQ(static_cast<int16_t>(regs.CX), 5);
    EXPECT_EQ(static_cast<int16_t>(regs.DX), -1);
    regs.AX = 3;
    platform::MouseInterrupt(regs);
    platform::PollTick();
    EXPECT_EQ(platform::Mouse.Buttons, 1);
    EXPECT_TRUE(platform::Script.Live.empty());
    // Both keys came in the same millisecond, so only the first has a wait before it. The seed
    // drawn by Randomize is written too, so that a replay gets the same numbers. The buttons have
    // no wait although they came ticks later: what held them back was the unread motion, and that
    // holds them in a replay as well.
    EXPECT_EQ(Written(), "wait:1 \"a\"\nF1\nseed:" + std::to_string(platform::RandSeed) +
                             "\nwait:1 mouse:5,-1\nbuttons:1\n");
}

TEST_F(Recording, ScriptTokensAreWrittenWithTheWaitsThatReplayThem) {
    const std::string folder = scratch::Folder().string();
    platform::Settings.ShotFolder = folder;
    Load("Esc wait:100 Enter shot:" + folder + "/shot.png buttons:2");
    EXPECT_EQ(platform::BiosReadKey().Char, 27);
    platform::Pause(1000);  // the wait counts from the poll that reaches it
    EXPECT_EQ(platform::BiosReadKey().Char, 13);
    for (int i = 0; i < 3; ++i) platform::PollTick();
    // The wait is written as 100 and not 1100, since a replay also counts it from the poll that
    // reaches it, after the program's own pause. The ticks that the last two tokens needed are not
    // written as waits.
    EXPECT_EQ(Written(), "Esc\nwait:100 Enter\nshot:" + folder + "/shot.png\nbuttons:2\n");
}

TEST(KeyRecord, FileThatCannotBeWrittenIsRefused) {
    const std::string folder = scratch::Folder().string();
    // The first path is a directory, the second lies in a folder that does not exist. Only the
    // start of the message is compared, because the system's own reason follows it.
    for (const std::string& path : {folder, folder + "/no such folder/x.keys"}) {
        std::string error;
        EXPECT_FALSE(platform::OpenKeyRecord(path, error)) << path;
        EXPECT_EQ(error.rfind("cannot write the key recording '" + path + "': ", 0), 0u) << error;
        EXPECT_FALSE(platform::IsOpen(platform::KeyRecord.File));
    }
}

}  // namespace
