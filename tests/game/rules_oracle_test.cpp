// The rules oracle that checks game records must itself refuse faulty records; the soak's
// self-test holds the faults within one game, these are the ones of whole records.
#include "support/rules_oracle.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RulesOracle, RecordsOfSeveralGames) {
    const std::string aborted = "game 2 5\nthrow 2 3\npass 2\nthrow 4 6\nend aborted\n";
    struct Case {
        std::string Record;
        bool RequireFinished;
        std::string Refusal;  // a part of the message; empty: the record is sound
    };
    const Case cases[] = {
        {aborted + aborted, false, ""},
        {aborted + "game 2 5\nthrow 2 3\nmove 2 1 S 11\nend aborted\n", false,
         "record line 8 'move 2 1 S 11': token 1 may not move"},
        {aborted, true, "record line 5 'end aborted': expected the move or pass of player 4"},
        {aborted + "throw 2 3\n", false, "record line 6 'throw 2 3': lines after the end"},
        {"throw 2 3\n", false, "expected a game line"},
        {"game 6 1\nend aborted\n", false, "no game mode 6"},
        {"", false, "empty record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Record);
        oracle::Replayer replay;
        const std::string why = replay.Check(c.Record, c.RequireFinished);
        if (c.Refusal.empty()) {
            EXPECT_EQ(why, "");
        } else {
            EXPECT_NE(why.find(c.Refusal), std::string::npos) << why;
        }
    }
}

}  // namespace
