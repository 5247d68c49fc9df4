/*
 * Runs command lines through platform::ParseOptions and checks what it returns, prints and leaves
 * in the global platform::Settings. An empty result means the options were accepted, 0 that help
 * or the version was printed, and 2 that an option was refused. Parse builds an argv for each
 * call, and each call starts the settings afresh, so cases don't add up. One test also holds the
 * manual page to the option names in the help text.
 */
#include "platform/options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

namespace {

std::optional<int> Parse(std::vector<std::string> args) {
    // The program name takes argv[0], as main would get it. It goes in before any pointer is
    // taken, because inserting moves the strings and would leave earlier pointers stale.
    args.insert(args.begin(), "rubavec");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    // The closing null follows the convention for main's argv and is not counted: one option gives
    // argc 2 and three pointers.
    argv.push_back(nullptr);
    return platform::ParseOptions(static_cast<int>(args.size()), argv.data());
}

TEST(Options, EveryOptionSetsItsSetting) {
    ASSERT_EQ(Parse({"--adapter=herc", "--scale=3", "--fullscreen", "--mono=amber", "--mute",
                     "--headless", "--keys=a.keys", "--seed=4294967295", "--screenshot=end.png",
                     "--record=game.txt"}),
              std::nullopt);
    // A reference to the global, so the checks after each later Parse see the new values through
    // it.
    const platform::Options& s = platform::Settings;
    EXPECT_EQ(s.Adapter, "herc");
    EXPECT_EQ(s.Scale, 3);
    EXPECT_TRUE(s.Fullscreen);
    EXPECT_EQ(s.Mono, "amber");
    EXPECT_TRUE(s.Mute);
    EXPECT_TRUE(s.Headless);
    EXPECT_EQ(s.Keys, "a.keys");
    // The largest 32-bit value; one more, 4294967296, is among the refused cases below.
    EXPECT_EQ(s.Seed, 4294967295u);
    EXPECT_EQ(s.Screenshot, "end.png");
    EXPECT_EQ(s.Record, "game.txt");

    EXPECT_FALSE(s.FitScale);
    ASSERT_EQ(Parse({"--scale=fit"}), std::nullopt);
    EXPECT_TRUE(s.FitScale);
    // The 3 of the first command line is gone: fit leaves no fixed scale behind.
    EXPECT_EQ(s.Scale, 0);
    ASSERT_EQ(Parse({"--scale=fit", "--scale=2"}), std::nullopt);  // the last one holds
    EXPECT_FALSE(s.FitScale);
    EXPECT_EQ(s.Scale, 2);

    ASSERT_EQ(Parse({}), std::nullopt);  // start values again
    EXPECT_EQ(s.Adapter, "vga");
    EXPECT_FALSE(s.Seed);
    EXPECT_FALSE(s.Mute);
}

TEST(Options, HelpListsTheOptions) {
    testing::internal::CaptureStdout();
    // Parsing ends at --help: had --bogus been reached, the result would be 2.
    EXPECT_EQ(Parse({"--mute", "--help", "--bogus"}), 0);
    const std::string help = testing::internal::GetCapturedStdout();
    for (const char* name : {"--adapter=", "--scale=", "--fullscreen", "--mono=", "--mute",
                             "--headless", "--keys=", "--seed=", "--screenshot=", "--record="})
        EXPECT_NE(help.find(name), std::string::npos) << name;
}

TEST(Options, VersionNamesTheProgramAndEnds) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(Parse({"--version", "--bogus"}), 0);
    // The match covers the whole output, so an extra line or a missing newline fails.
    EXPECT_TRUE(std::regex_match(testing::internal::GetCapturedStdout(),
                                 std::regex("rubavec [0-9]+\\.[0-9]+\\.[0-9]+\n")));
}

// The options named in a text: "--name" up to a '=' or a blank.
std::set<std::string> OptionNames(const std::string& text) {
    // A set, so an option mentioned several times counts once; "--scale=fit" and "--scale=3" both
    // give "--scale".
    std::set<std::string> names;
    const std::regex option("--[a-z][a-z-]*");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
         it != std::sregex_iterator(); ++it)
        names.insert(it->str());
    return names;
}

TEST(Options, ManualPageListsTheOptionsOfHelp) {
    std::ifstream file(std::string(RUBAVEC_SOURCE_DIR) + "/packaging/rubavec.6.in");
    std::stringstream page;
    page << file.rdbuf();
    // The page's text without its font changes, with its escaped minus signs as typed.
    std::string text = std::regex_replace(page.str(), std::regex("\\\\f[BIRP]"), "");
    text = std::regex_replace(text, std::regex("\\\\-"), "-");
    const std::set<std::string> help = OptionNames(platform::OptionsHelp());
    // Keeps the comparison from passing on two empty sets. A page that can't be opened gives no
    // names and so fails below.
    EXPECT_GE(help.size(), 12u);
    // Equality works both ways: an option missing from either text fails.
    EXPECT_EQ(OptionNames(text), help);
}

TEST(Options, BadOptionsAreRefusedWithExitCode2) {
    struct Case {
        std::string arg;
        std::string message;
    };
    const Case cases[] = {
        {"--bogus", "unknown option '--bogus'"},
        {"-x", "unknown option '-x'"},
        {"game.dat", "unexpected argument 'game.dat'"},
        {"--adapter=svga", "bad value 'svga' for '--adapter'"},
        {"--adapter", "option '--adapter' needs an adapter name"},
        {"--scale=0", "bad value '0' for '--scale'"},
        {"--scale=2x", "bad value '2x' for '--scale'"},
        {"--scale=Fit", "bad value 'Fit' for '--scale'"},
        {"--mono=red", "bad value 'red' for '--mono'"},
        {"--seed=-1", "bad value '-1' for '--seed'"},
        {"--seed=4294967296", "bad value '4294967296' for '--seed'"},
        {"--mute=yes", "option '--mute' takes no value"},
        {"--keys=", "option '--keys' needs a file name"},
        // Nothing of an option reaches the terminal as a control, and a long one is cut.
        {"--mono=\x1b]0;owned\x07", "bad value '\\x1b]0;owned\\x07' for '--mono'"},
        {"--\x1b[2J", "unknown option '--\\x1b[2J'"},
        {"\x9b"
         "31m",
         "unexpected argument '\\x9b31m'"},
        {"--scale=" + std::string(1'000'000, '9'),
         "bad value '" + std::string(100, '9') + "...' for '--scale'"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(Parse({c.arg}), 2) << c.arg;
        const std::string error = testing::internal::GetCapturedStderr();
        // Only a part is sought, so the wording around the message is free.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_NE(error.find("--help"), std::string::npos);
    }
    // Settings outlive the test; an empty command line puts the start values back for whatever
    // runs next.
    Parse({});
}

}  // namespace
