// Key recordings through the real binary: a session recorded as it was played replays from the
// recording alone, seeds included, to the same game record and the same screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "harness.h"

namespace {

namespace fs = std::filesystem;
using scenario::Play;
using scenario::ReadFile;
using scenario::ReadLines;

fs::path Beside(const scenario::Run& run, const std::string& name) {
    return run.Screenshot.parent_path() / name;
}

// Two games seeded from the clock: keys, a click and motion at the die and the cursor, a help
// page opened on the way, and Esc back to the menu.
constexpr const char* Session =
    "Esc \"j\" wait:300 Enter wait:50 Right Down Enter wait:120 buttons:1 buttons:0\n"
    "mouse:40,0 mouse:0,30 Enter wait:700 Enter Enter F1 Down Enter Esc wait:333 Enter Esc\n"
    "\"d\" wait:200 buttons:1 wait:30 buttons:0 wait:90 Enter Esc\n";

TEST(KeyRecording, SessionReplaysFromItsRecordingAlone) {
    scenario::Game played;
    played.Keys = Session;
    played.Options = {"--record-keys=session.keys"};
    const scenario::Run original = Play(played);
    ASSERT_EQ(original.ExitCode, 3) << original.Errors;
    const std::string recording = ReadFile(Beside(original, "session.keys"));
    EXPECT_NE(recording.find("\nseed:"), std::string::npos) << recording;

    scenario::Game replayed;
    replayed.Keys = recording;
    replayed.Options = {"--record-keys=again.keys"};
    const scenario::Run replay = Play(replayed);
    EXPECT_EQ(replay.ExitCode, 3) << replay.Errors;
    const std::vector<std::string> record = ReadLines(original.Record);
    ASSERT_GE(record.size(), 4u);
    EXPECT_EQ(ReadLines(replay.Record), record);
    EXPECT_EQ(ReadFile(replay.Screenshot), ReadFile(original.Screenshot)) << "screens differ";
    // Recording the replay writes the same recording again.
    EXPECT_EQ(ReadFile(Beside(replay, "again.keys")), recording);
}

}  // namespace
