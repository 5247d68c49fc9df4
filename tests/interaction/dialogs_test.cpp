// The question box and the message box: answers, Esc, and the screen put back afterwards.
#include <string>

#include "interaction_fixture.h"
#include "platform/codepage.h"

using interaction::AskQuestion;
using interaction::Keys;
using interaction::PushKeys;
using interaction::QuestionStyle;
using platform::operator""_k;

namespace {

const std::string_view QuitQuestion = "Opravdu ukončit ? (\\sAno\\s/\\sNe\\s)"_k;

std::string Ext(uint8_t scan) {
    return std::string(1, '\0') + static_cast<char>(scan);
}

}  // namespace

using Dialog = InteractionTest;

TEST_F(Dialog, StartStyles) {
    EXPECT_EQ(QuestionStyle.BoxLeft, 10);
    EXPECT_EQ(QuestionStyle.BoxTop, 20);
    EXPECT_EQ(QuestionStyle.FrameAttr, 0x47);
    EXPECT_EQ(QuestionStyle.TitleAttr, 0x4F);
    EXPECT_EQ(QuestionStyle.TextAttr, 0x4F);
    EXPECT_EQ(QuestionStyle.ItemAttr, 0x4E);
    EXPECT_EQ(QuestionStyle.BarColour, 15);
    EXPECT_EQ(QuestionStyle.Title, "Chyba");
    EXPECT_EQ(QuestionStyle.Hint, "\\a74 Esc\\a70-Přerušení"_k);
    EXPECT_EQ(interaction::MessageStyle.Hint, QuestionStyle.Hint);
    EXPECT_EQ(interaction::MessageStyle.BoxTop, 20);
}

TEST_F(Dialog, QuitQuestionAnswers) {
    struct Case {
        std::string Keys;
        uint8_t Answer;
        bool Esc;
    };
    const Case cases[] = {
        {"a", 1, false},
        {"A", 1, false},
        {"n", 2, false},
        {"N", 2, false},
        {"\r", 1, false},
        {"\x1B", 0, true},
        {Ext(80) + "\r", 2, false},
        {"q\xFF\r", 1, false},
    };
    QuestionStyle.Title.clear();
    QuestionStyle.Hint = "\\a0d Esc\\a07-Přerušení"_k;
    const std::vector<uint8_t> before = Screen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Keys);
        PushKeys(c.Keys);
        EXPECT_EQ(AskQuestion(QuitQuestion, "AN"), c.Answer);
        EXPECT_EQ(screen::Cells.EscPressed, c.Esc);
        EXPECT_TRUE(Keys.PushedKeys.empty());
        // The box and its key-help line are gone, the caller's window is current again.
        EXPECT_EQ(Screen(), before);
        EXPECT_EQ(screen::Hints.HintDepth, 0);
        EXPECT_EQ(screen::CurrentWindow, screen::RootWindow);
    }
}

TEST_F(Dialog, AnswerLettersThatNoItemCarries) {
    // The menu only knows the items' own letters: X and Y move nothing, Enter takes the bar's.
    PushKeys("xy\r");
    EXPECT_EQ(AskQuestion(QuitQuestion, "XY"), 1);
    PushKeys("xn");
    EXPECT_EQ(AskQuestion(QuitQuestion, "XY"), 2);
}

TEST_F(Dialog, WithoutItemsTheTypedLetterIsLookedUp) {
    struct Case {
        std::string Text, Answers, Keys;
        uint8_t Answer;
    };
    const Case cases[] = {
        {"Pokracovat ? (A/N)", "AN", "xn", 2},
        {"Pokracovat ? (A/N)", "an", "A", 1},
        {"Pokracovat ? (A/N)", "AN", "\r\xFF\x1B", 0},
        // Up and Down arrive as 0 and their scan codes 72 ('H') and 80 ('P'): no letters.
        {"Smer ? (H/P)", "HP", Ext(72) + Ext(80) + "p", 2},
        // With items but no answers the box waits for a letter as well: only Esc ends it.
        {"(\\sAno\\s/\\sNe\\s)", "", "anq\r\x1B", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text + " " + c.Answers);
        PushKeys(c.Keys);
        EXPECT_EQ(AskQuestion(c.Text, c.Answers), c.Answer);
        EXPECT_TRUE(Keys.PushedKeys.empty());
    }
}

TEST_F(Dialog, MessageWaitsForEscAndUsesItsOwnStyle) {
    interaction::MessageStyle.BoxTop = 10;
    interaction::MessageStyle.Title = "Help Error";
    const interaction::BoxStyle question = QuestionStyle;
    const std::vector<uint8_t> before = Screen();
    bool boxSeen = false;
    interaction::RegisterHotkey(59, [&] {
        // While the message is open its frame (red band of 0x47) stands in row 10.
        boxSeen = Pixel(8 * 9 + 2, 14 * 9 + 1) == 4 && Pixel(8 * 9 + 2, 14 * 19 + 1) == 0;
    });
    PushKeys("a\r" + Ext(59));
    platform::PushBiosKey(27, 1);
    interaction::ShowMessage("Soubor nenalezen. Zmáčkněte \\sESC\\s."_k);
    EXPECT_TRUE(boxSeen);
    EXPECT_TRUE(Keys.PushedKeys.empty());
    EXPECT_FALSE(screen::Cells.EscPressed);
    EXPECT_EQ(QuestionStyle.BoxTop, question.BoxTop);
    EXPECT_EQ(QuestionStyle.Title, question.Title);
    EXPECT_EQ(Screen(), before);
}
