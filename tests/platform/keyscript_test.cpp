#include "platform/keyscript.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"

namespace {

using platform::ScriptToken;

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
    };
    for (const Case& c : cases) {
        std::vector<ScriptToken> tokens;
        std::string error;
        EXPECT_FALSE(platform::ParseKeyScript(c.script, tokens, error)) << c.script;
        EXPECT_EQ(error, c.message);
        EXPECT_TRUE(tokens.empty());
    }
}

TEST(KeyScript, BadScriptQueuesNothing) {
    platform::headless::UseHeadless();
    std::string error;
    ASSERT_TRUE(platform::headless::LoadKeyScript("Enter", error));
    EXPECT_FALSE(platform::headless::LoadKeyScript("Esc Nonsense", error));
    EXPECT_EQ(platform::Script.Tokens.size(), 1u);
}

TEST(KeyScript, ScriptFileThatCannotBeReadIsRefused) {
    platform::headless::UseHeadless();
    const std::string folder = ::testing::TempDir();
    std::string error;
    for (const std::string& path : {folder, folder + "/no such script.keys"}) {
        EXPECT_FALSE(platform::QueueKeyScriptFile(path, error)) << path;
        EXPECT_EQ(error, "cannot read the key script '" + path + "'");
    }
    EXPECT_TRUE(platform::Script.Tokens.empty());
}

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
    uint32_t Now() const { return platform::headless::Headless.Now; }
};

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
    EXPECT_EQ(Now(), 1150u);  // typed the moment it is due
}

// Each mouse token waits until the program has read the buttons once, so that a quick click
// is seen pressed and then released, and two motions are read apart.
TEST_F(Delivery, MouseTokensReachTheDriverOneReadAtATime) {
    Load("mouse:9,-4 buttons:1 buttons:0 mouse:2,0 Enter");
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
    EXPECT_EQ(static_cast<int16_t>(read(11).CX), 0);
    EXPECT_EQ(read(3).BX, 0);  // this poll takes the second motion and reads the buttons
    EXPECT_EQ(static_cast<int16_t>(read(11).CX), 2);
    EXPECT_TRUE(platform::BiosKeyWaiting());
}

TEST_F(Delivery, DryScriptEndsAfterTenSecondsOfPolling) {
    int ended = 0;
    const auto saved = platform::headless::OnScriptEnd;
    platform::headless::OnScriptEnd = [&] { ++ended; };
    Load("Enter");
    platform::BiosReadKey();
    for (int i = 0; i < 9999; ++i) platform::PollTick();
    platform::Pause(10);  // a timed pause starts the count again
    for (int i = 0; i < 9999; ++i) platform::PollTick();
    EXPECT_EQ(ended, 0);
    platform::PollTick();
    EXPECT_EQ(ended, 1);
    platform::headless::OnScriptEnd = saved;
}

TEST_F(Delivery, PendingWaitIsNotADryScript) {
    int ended = 0;
    const auto saved = platform::headless::OnScriptEnd;
    platform::headless::OnScriptEnd = [&] { ++ended; };
    Load("wait:20000 Enter");
    EXPECT_EQ(platform::BiosReadKey().Char, 13);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(Now(), 20000u);
    platform::headless::OnScriptEnd = saved;
}

}  // namespace
