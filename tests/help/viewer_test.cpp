// The help viewer, driven headless by key scripts over small help files made for each case.
// What the viewer shows is read back from the framebuffer: F12 is bound to a hotkey that
// keeps a copy of the screen at that point of the script.
#include "help/viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/reset.h"
#include "interaction/dialogs.h"
#include "interaction/keys.h"
#include "interaction/menus.h"
#include "platform/codepage.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/png.h"
#include "screen/cells.h"
#include "screen/font.h"
#include "screen/hints.h"
#include "screen/textdriver.h"
#include "screen/windows.h"
#include "support/scratch.h"

namespace help {
void PrintTo(const HistoryEntry& entry, std::ostream* out) {
    *out << "{" << entry.Topic << ", " << int{entry.Link} << "}";
}
}  // namespace help

namespace {

namespace fs = std::filesystem;
using platform::operator""_k;

constexpr uint8_t ScanF12 = 0x86;

// A page of a crafted help file. Text is in a short notation: [ and ] are the link toggle,
// \n the line end, {XY} a colour code; every other byte stands for itself. Raw, when given,
// replaces everything after the three unread bytes.
struct TestPage {
    TestPage(uint16_t prev, uint16_t next, std::vector<uint16_t> links, std::string text,
             bool endByte = true)
        : Prev(prev),
          Next(next),
          Links(std::move(links)),
          Text(std::move(text)),
          EndByte(endByte) {}
    explicit TestPage(std::string raw) : Raw(std::move(raw)) {}

    uint16_t Prev = 0, Next = 0;
    std::vector<uint16_t> Links;
    std::string Text;
    bool EndByte = true;
    std::optional<std::string> Raw;
};

std::string Codes(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '[' || c == ']') {
            out += '\0';
        } else if (c == '\n') {
            out += '\r';
        } else if (c == '{') {
            out += '\x01';
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 3;
        } else {
            out += c;
        }
    }
    return out;
}

void Put16(std::string& out, uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

// Index of topics 0..n, then each page behind three bytes the reader must skip.
std::string BuildHelp(const std::vector<TestPage>& pages) {
    std::string body;
    std::vector<uint32_t> bases;
    const auto indexSize = static_cast<uint32_t>(4 * (pages.size() + 1));
    for (const TestPage& page : pages) {
        bases.push_back(indexSize + static_cast<uint32_t>(body.size()));
        body += "\xEE\xEE\xEE";
        if (page.Raw) {
            body += *page.Raw;
            continue;
        }
        Put16(body, page.Prev);
        Put16(body, page.Next);
        body += static_cast<char>(page.Links.size());
        for (uint16_t target : page.Links) Put16(body, target);
        body += Codes(page.Text);
        if (page.EndByte) body += '\xFF';
    }
    std::string file(4, '\0');
    for (uint32_t base : bases) {
        Put16(file, base & 0xFFFF);
        Put16(file, base >> 16);
    }
    return file + body;
}

// Characters of screen cells (1-based columns and rows of the whole screen), recognised by
// their glyphs in the font: a pixel is set where it is not the background colour.
std::string ScreenText(const platform::Framebuffer& frame, int column, int row, int length,
                       uint8_t background = 0) {
    std::string text;
    for (int c = column; c < column + length; ++c) {
        uint8_t rows[14];
        for (int y = 0; y < 14; ++y) {
            rows[y] = 0;
            for (int x = 0; x < 8; ++x) {
                const size_t at =
                    static_cast<size_t>(((row - 1) * 14 + y) * frame.Width + (c - 1) * 8 + x);
                if (frame.Pixels[at] != background) rows[y] |= static_cast<uint8_t>(0x80 >> x);
            }
        }
        char found = '?';
        for (int g = 255; g >= 0; --g) {
            if (std::equal(rows, rows + 14, screen::FontTable.begin() + 14 * g))
                found = static_cast<char>(g == 0 || g == 255 ? ' ' : g);
        }
        if (std::all_of(rows, rows + 14, [](uint8_t r) { return r == 0; })) found = ' ';
        text += found;
    }
    return text;
}

// Colours present in one screen cell.
std::vector<uint8_t> CellColours(const platform::Framebuffer& frame, int column, int row) {
    std::vector<uint8_t> colours;
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 8; ++x) {
            const uint8_t colour = frame.Pixels[static_cast<size_t>(
                ((row - 1) * 14 + y) * frame.Width + (column - 1) * 8 + x)];
            if (std::find(colours.begin(), colours.end(), colour) == colours.end())
                colours.push_back(colour);
        }
    }
    std::sort(colours.begin(), colours.end());
    return colours;
}

// The help window's geometry with the main program's settings: text area from screen cell
// (17, 6), 48 x 16; the bottom frame row is screen row 22.
constexpr int TextLeft = 17, TextTop = 6, FooterRow = 22;
constexpr uint8_t BarBackground = 0 ^ 12;  // text background XOR the help bar colour

class HelpViewer : public ::testing::Test {
  protected:
    fs::path dir = scratch::Folder();
    uint16_t helpTopic = 1;
    std::vector<platform::Framebuffer> snaps;
    bool scriptRanDry = false;
    std::function<void()> previousOnScriptEnd = platform::headless::OnScriptEnd;

    void SetUp() override {
        fs::create_directories(dir);
        game::ResetAll();
        platform::headless::UseHeadless();
        platform::headless::OnScriptEnd = [this] {
            scriptRanDry = true;
            platform::PushBiosKey(27, 1);  // Esc until everything is closed
        };
        int16_t driver = platform::VGA, mode = 0;
        platform::InitGraph(driver, mode, "");
        screen::FontSelector = 100;
        ASSERT_EQ(screen::ReadFont("data\\"), 0);
        screen::SetUpTextGrid();
        screen::ResetScreenState();
        screen::AttachScreenDriver();
        interaction::InitDialogStyles();
        help::InitHelp();
        interaction::RegisterHotkey(ScanF12, [this] { snaps.push_back(platform::Display); });
    }

    void TearDown() override {
        screen::DetachScreenDriver();
        screen::ReleaseWindows();
        platform::headless::OnScriptEnd = previousOnScriptEnd;
    }

    // The settings the main program gives the viewer, with a help file of these pages.
    void SetUpHelp(const std::vector<TestPage>& pages) {
        std::ofstream(dir / "TEST.HLP", std::ios::binary) << BuildHelp(pages);
        help::Help.HelpStyle.FrameAttr = 15;
        help::Help.HelpStyle.TitleAttr = 15;
        help::Help.HelpStyle.TextAttr = 7;
        help::Help.HelpStyle.ItemAttr = 13;
        help::Help.HelpStyle.BarColour = 12;
        help::Help.HelpStyle.Hint = "\\a0d F1\\a07 - Obsah \\a0d<┘ \\a07- Jdi na"_k;
        help::Help.HelpAlertStyle.Hint = "\\a0d ESC\\a07-Přerušení "_k;
        help::SetHelpFile((dir / "TEST.HLP").string());
        help::SetHelpContext(helpTopic);
        help::SetIndexKey(59);
        help::SetBackKey(104);
    }

    void Script(const std::string& keys) {
        std::string error;
        ASSERT_TRUE(platform::headless::LoadKeyScript(keys, error)) << error;
    }

    void Show(uint16_t topic, const std::string& keys) {
        Script(keys);
        help::ShowHelp(topic);
        EXPECT_FALSE(scriptRanDry) << "the viewer waited for more keys than '" << keys << "'";
    }

    // The text of a page row in a snapshot.
    std::string Row(size_t snap, int row, int length = 20) {
        return ScreenText(snaps.at(snap), TextLeft, TextTop + row - 1, length);
    }
    bool Highlighted(size_t snap, int column, int row, std::string_view text) {
        return ScreenText(snaps.at(snap), TextLeft + column - 1, TextTop + row - 1,
                          static_cast<int>(text.size()), BarBackground) == text;
    }
    // Where pictures of the viewer are left for looking at.
    static std::string Picture(const std::string& name) {
        const fs::path pictures = fs::path(RUBAVEC_BINARY_DIR) / "help_pages";
        fs::create_directories(pictures);
        return (pictures / (name + ".png")).string();
    }
    std::vector<help::HistoryEntry> History() {
        return {help::Help.HelpHistory.begin() + 1,
                help::Help.HelpHistory.begin() + 1 + help::Help.HistoryDepth};
    }
};

// Contents with three links in a column, two linked pages and a page without links.
std::vector<TestPage> FourPages() {
    return {
        {0, 2, {2, 3, 4}, "Contents\n[Alpha]\n[Beta]\n[Gamma]"},
        {1, 3, {3}, "Page two\n[To three]"},
        {2, 4, {1}, "Page three\n[Home]"},
        {3, 0, {}, "Page four"},
    };
}

TEST_F(HelpViewer, PagesShowTextLinksAndFooter) {
    SetUpHelp(FourPages());
    Show(1, "F12 Esc");
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(Row(0, 1, 8), "Contents");
    EXPECT_TRUE(Highlighted(0, 1, 2, "Alpha")) << "the first link starts highlighted";
    EXPECT_EQ(Row(0, 3, 5), "Beta ");
    EXPECT_EQ(CellColours(snaps[0], TextLeft, TextTop + 2), (std::vector<uint8_t>{0, 13}))
        << "links are drawn in the item attribute";
    EXPECT_NE(ScreenText(snaps[0], TextLeft, FooterRow, 48).find("PgDn"), std::string::npos);
    EXPECT_EQ(ScreenText(snaps[0], TextLeft, FooterRow, 48).find("PgUp"), std::string::npos);
    EXPECT_NE(ScreenText(snaps[0], TextLeft, 5, 48).find("Help"), std::string::npos);
    platform::SavePng(snaps[0], Picture("contents"));
}

TEST_F(HelpViewer, PagingOnlyWhereThePageNamesANeighbourAndRecordsNothing) {
    SetUpHelp(FourPages());
    // Page four has no next page: PgDn does nothing; PgUp goes to three, PgUp again to two.
    Show(4, "F12 PgDn F12 PgUp F12 PgUp F12 Esc");
    ASSERT_EQ(snaps.size(), 4u);
    EXPECT_EQ(Row(0, 1, 9), "Page four");
    EXPECT_EQ(Row(1, 1, 9), "Page four");
    EXPECT_EQ(Row(2, 1, 10), "Page three");
    EXPECT_EQ(Row(3, 1, 8), "Page two");
    const std::string footer = ScreenText(snaps[3], TextLeft, FooterRow, 48);
    EXPECT_NE(footer.find("PgUp PgDn"), std::string::npos) << footer;
    EXPECT_EQ(History(), (std::vector<help::HistoryEntry>{{2, 1}})) << "only Esc recorded";

    // A page without neighbours shows an empty footer and ignores both keys.
    snaps.clear();
    SetUpHelp({{0, 0, {}, "Alone"}});
    Show(1, "PgUp PgDn F12 Esc");
    ASSERT_EQ(snaps.size(), 1u);
    const std::string empty = ScreenText(snaps[0], TextLeft, FooterRow, 48);
    EXPECT_EQ(empty, std::string(48, empty[0])) << "only the frame line";
}

TEST_F(HelpViewer, ContentsKeyAndF1InsideTheViewer) {
    SetUpHelp(FourPages());
    // F1 on the contents does nothing: the bar moved to Beta stays there and nothing is
    // recorded. Enter follows Beta; F1 there is the contents key of this viewer, not a second
    // viewer.
    Show(1, "Down F1 F12 Enter F12 F1 F12 Esc");
    ASSERT_EQ(snaps.size(), 3u);
    EXPECT_EQ(Row(0, 1, 8), "Contents");
    EXPECT_TRUE(Highlighted(0, 1, 3, "Beta"));
    EXPECT_EQ(Row(1, 1, 10), "Page three");
    EXPECT_EQ(Row(2, 1, 8), "Contents");
    EXPECT_EQ(History(), (std::vector<help::HistoryEntry>{{1, 2}, {3, 1}, {1, 1}}));
    EXPECT_EQ(screen::WindowStack.get(), screen::RootWindow) << "every window closed";
}

// The viewer hides the text cursor while it is up and leaves it as it found it: blinking at
// its cell, or off.
TEST_F(HelpViewer, TextCursorIsAsBeforeWhenTheViewerCloses) {
    SetUpHelp(FourPages());
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        screen::GotoCell(7, 4);
        if (enabled)
            screen::ShowTextCursor();
        else
            screen::HideTextCursor();
        Show(1, "Down Esc");
        EXPECT_EQ(screen::Cells.TextCursorEnabled, enabled);
        EXPECT_EQ(screen::CursorColumn(), 7);
        EXPECT_EQ(screen::CursorRow(), 4);
    }
}

TEST_F(HelpViewer, BackKeyReturnsToThePageLeftWithItsLinkHighlighted) {
    SetUpHelp(FourPages());
    // Beta leads to page three; Alt+F1 comes back with Beta highlighted; Gamma leads to page
    // four, which has no links, and Esc closes there.
    Show(1, "Down Enter F12 Alt+F1 F12 Down Enter Down Enter F12 Esc");
    ASSERT_EQ(snaps.size(), 3u);
    EXPECT_EQ(Row(0, 1, 10), "Page three");
    EXPECT_EQ(Row(1, 1, 8), "Contents");
    EXPECT_TRUE(Highlighted(1, 1, 3, "Beta"));
    EXPECT_FALSE(Highlighted(1, 1, 2, "Alpha"));
    EXPECT_EQ(Row(2, 1, 9), "Page four");
    EXPECT_EQ(History(), (std::vector<help::HistoryEntry>{{1, 3}, {4, 3}}));

    // Later in the game Alt+F1 reopens the page closed with Esc, and Alt+F1 there goes
    // further back, to the contents with Gamma highlighted.
    snaps.clear();
    Script("F12 Alt+F1 F12 Esc");
    help::HelpBack();
    EXPECT_FALSE(scriptRanDry);
    ASSERT_EQ(snaps.size(), 2u);
    EXPECT_EQ(Row(0, 1, 9), "Page four");
    EXPECT_TRUE(Highlighted(1, 1, 4, "Gamma"));
    EXPECT_EQ(History(), (std::vector<help::HistoryEntry>{{1, 3}}));

    // With an empty history Alt+F1 inside the viewer does nothing.
    help::Help.HistoryDepth = 0;
    snaps.clear();
    Show(2, "Alt+F1 F12 Esc");
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(Row(0, 1, 8), "Page two");
}

TEST_F(HelpViewer, HotkeysOpenHelpFromGetKey) {
    SetUpHelp(FourPages());
    // F1 anywhere shows the context topic, and GetKey hands its caller 255 afterwards.
    helpTopic = 3;
    Script("F1 F12 Esc");
    EXPECT_EQ(interaction::GetKey(), 255);
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(Row(0, 1, 10), "Page three");
    // Alt+F1 with the history emptied behaves as F1.
    help::Help.HistoryDepth = 0;
    helpTopic = 2;
    Script("Alt+F1 F12 Esc");
    EXPECT_EQ(interaction::GetKey(), 255);
    ASSERT_EQ(snaps.size(), 2u);
    EXPECT_EQ(Row(1, 1, 8), "Page two");
    EXPECT_FALSE(scriptRanDry);
}

TEST_F(HelpViewer, HistoryKeepsOneEntryPerTopicAndThe254MostRecent) {
    SetUpHelp(FourPages());
    Show(4, "Esc");
    Show(4, "Esc");
    EXPECT_EQ(History(), (std::vector<help::HistoryEntry>{{4, 0}})) << "no second entry";

    // Three pages in a ring, one link each: 255 forward moves and Esc leave 256 pages.
    help::InitHelp();
    SetUpHelp({{0, 0, {2}, "[One]"}, {0, 0, {3}, "[Two]"}, {0, 0, {1}, "[Three]"}});
    std::string keys;
    for (int move = 0; move < 255; ++move) keys += "Enter ";
    Show(1, keys + "Esc");
    ASSERT_EQ(help::Help.HistoryDepth, 254);
    // Page left at move m (1-based, Esc is move 256) is (m - 1) mod 3 + 1; the oldest kept is
    // move 3.
    for (int k = 1; k <= 254; ++k) {
        EXPECT_EQ(help::Help.HelpHistory[k].Topic, (k + 1) % 3 + 1) << "entry " << k;
        EXPECT_EQ(help::Help.HelpHistory[k].Link, 1);
    }
}

TEST_F(HelpViewer, PageWithoutLinksTakesOnlyTheViewerKeys) {
    SetUpHelp(FourPages());
    Show(4, "Down Up \"aG\" Enter F12 F1 F12 Esc");
    ASSERT_EQ(snaps.size(), 2u);
    EXPECT_EQ(Row(0, 1, 9), "Page four");
    EXPECT_EQ(Row(1, 1, 8), "Contents");
    EXPECT_EQ(History(), (std::vector<help::HistoryEntry>{{4, 0}, {1, 1}}));
}

TEST_F(HelpViewer, NothingHappensBeforeTheContextIsSet) {
    const platform::Framebuffer before = platform::Display;
    Script("Esc");
    help::ShowHelp(1);
    help::HelpOnContext();
    help::HelpBack();
    EXPECT_FALSE(platform::headless::ScriptDry()) << "no key was read";
    EXPECT_TRUE(platform::Display.Pixels == before.Pixels);
    EXPECT_EQ(screen::WindowStack.get(), screen::RootWindow);
}

TEST_F(HelpViewer, MissingHelpFileShowsTheErrorBoxOnce) {
    SetUpHelp(FourPages());
    help::SetHelpFile((dir / "NONE.HLP").string());
    const platform::Framebuffer before = platform::Display;
    // F1 inside the error box must not open help again.
    Show(1, "F12 F1 F1 Esc");
    ASSERT_EQ(snaps.size(), 1u);
    const std::string_view expectedText = "Soubor nenalezen. Zmáčkněte ESC."_k;
    const std::string expected(expectedText);
    EXPECT_EQ(ScreenText(snaps[0], 11, 11, static_cast<int>(expected.size()), 4), expected);
    EXPECT_TRUE(platform::Display.Pixels == before.Pixels) << "the screen is as it was";
    EXPECT_EQ(help::Help.HistoryDepth, 0);
    EXPECT_TRUE(interaction::Keys.HotkeyTable[59].Enabled);
    platform::SavePng(snaps[0], Picture("missing"));
}

// Sixteen lines: as much as the window shows.
std::string SixteenLines() {
    std::string text = "L1";
    for (int line = 2; line <= 16; ++line) text += "\nL" + std::to_string(line);
    return text;
}

// Crafted files that the viewer must survive: a read error gives the error box and closes the
// viewer; the other pages show as written.
TEST_F(HelpViewer, BrokenFilesGiveTheReadErrorBox) {
    const std::string header5 = std::string("\0\0\0\0\0", 5);
    struct Case {
        const char* Name;
        std::vector<TestPage> Pages;
        uint16_t Topic;
        const char* Keys = "F12 Esc";
    };
    const Case cases[] = {
        {"topic beyond the index", {{0, 0, {}, "One"}, {0, 0, {}, "Two"}}, 3},
        {"topic that wraps in 16 bits", {{0, 0, {}, "One"}}, 16385},
        {"page at the end of the file", {{0, 0, {}, "One"}, TestPage("")}, 2},
        {"header cut short", {TestPage(std::string("\0\0\0", 3))}, 1},
        {"link targets cut short", {TestPage(std::string("\0\0\0\0\x03\x01\0", 7))}, 1},
        {"no end-of-page byte", {{0, 0, {}, "Text\nmore", false}}, 1},
        {"text ends in a colour code", {TestPage(header5 + "ab\x01")}, 1},
        {"link to a topic beyond the index", {{0, 0, {200}, "[Far]"}}, 1, "Enter F12 Esc"},
        // Beyond what a page holds: 16 lines of 255 codes. A million line ends took 11 s.
        {"a seventeenth line", {{0, 0, {}, SixteenLines() + "\n17"}}, 1},
        {"a million line ends", {{0, 0, {}, std::string(1'000'000, '\n')}}, 1},
        {"a text of more than 4096 codes", {{0, 0, {}, std::string(4097, 'x')}}, 1},
    };
    const std::string_view expectedText = "Chyba při čtení. Zmáčkněte ESC."_k;
    const std::string expected(expectedText);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        snaps.clear();
        SetUpHelp(c.Pages);
        Show(c.Topic, c.Keys);
        ASSERT_EQ(snaps.size(), 1u);
        EXPECT_EQ(ScreenText(snaps[0], 11, 11, static_cast<int>(expected.size()), 4), expected);
        EXPECT_EQ(screen::WindowStack.get(), screen::RootWindow) << "the viewer closed";
        EXPECT_EQ(screen::Hints.HintDepth, 0);
    }
    platform::SavePng(snaps[0], Picture("read_error"));
}

TEST_F(HelpViewer, OddPagesShowAsWritten) {
    std::vector<uint16_t> targets(255, 1);
    targets[2] = 2;
    SetUpHelp({
        {0, 0, targets, "Many\n[a] [b] [c]"},  // 255 targets, three links in the text
        {0, 0, {}, "Two {4E}hot{71}cold a\\b"},
        {0, 0, {}, "Three\n[not a link]"},   // link pairs with LinkCount 0
        {0, 0, {2}, "Four\n[Yes] [No]"},     // more links than LinkCount
        {0, 0, {}, SixteenLines()},          // a full page, its last line ended
        {0, 0, {}, std::string(4096, 'x')},  // 4096 codes, 255 characters shown
    });
    // The third link of the 255-target page leads to topic 2.
    Show(1, "Right Right Enter F12 Esc");
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(Row(0, 1, 4), "Two ");
    EXPECT_EQ(ScreenText(snaps[0], TextLeft + 4, TextTop, 3, 4), "hot");
    // 0x71 is the text attribute (7 on 0), other attributes are taken as they are; a 0x5C
    // byte is one backslash.
    EXPECT_EQ(CellColours(snaps[0], TextLeft + 4, TextTop), (std::vector<uint8_t>{4, 14}));
    EXPECT_EQ(CellColours(snaps[0], TextLeft + 7, TextTop), (std::vector<uint8_t>{0, 7}));
    EXPECT_EQ(ScreenText(snaps[0], TextLeft + 7, TextTop, 8), "cold a\\b");

    // Link pairs on a page with LinkCount 0 are coloured but cannot be chosen.
    snaps.clear();
    Show(3, "Down Enter F12 Esc");
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(Row(0, 1, 5), "Three");
    EXPECT_EQ(Row(0, 2, 10), "not a link");
    EXPECT_EQ(CellColours(snaps[0], TextLeft, TextTop + 1), (std::vector<uint8_t>{0, 13}));

    // A link beyond LinkCount does nothing; the one within it works.
    snaps.clear();
    Show(4, "Right Enter F12 Left Enter F12 Esc");
    ASSERT_EQ(snaps.size(), 2u);
    EXPECT_EQ(Row(0, 1, 4), "Four");
    EXPECT_TRUE(Highlighted(0, 5, 2, "No"));
    EXPECT_EQ(Row(1, 1, 3), "Two");

    // As much as a page holds shows without the error box.
    snaps.clear();
    Show(5, "F12 Esc");
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(Row(0, 1, 3), "L1 ");
    EXPECT_EQ(Row(0, 16, 3), "L16");
    snaps.clear();
    Show(6, "F12 Esc");
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(Row(0, 1, 48), std::string(48, 'x'));
}

}  // namespace

namespace {

// The game's own help file, page after page along the PgDn chain; the pictures are left in
// the build folder (help_pages/) for looking at.
TEST_F(HelpViewer, GameHelpReadsFromContentsToTheLastPage) {
    SetUpHelp({});
    help::SetHelpFile(std::string(RUBAVEC_SOURCE_DIR) + "/data/RUBAVEC.HLP");
    std::string keys;
    for (int page = 1; page <= 16; ++page) keys += "F12 PgDn ";
    Show(1, keys + "F12 Esc");
    ASSERT_EQ(snaps.size(), 17u);
    for (size_t k = 0; k < 16; ++k) {
        platform::SavePng(snaps[k], Picture("topic" + std::to_string(k + 1)));
        if (k > 0) {
            EXPECT_NE(Row(k, 1, 48), Row(k - 1, 1, 48)) << "PgDn from topic " << k;
        }
    }
    EXPECT_EQ(Row(16, 1, 48), Row(15, 1, 48)) << "the last page has no next page";
    EXPECT_EQ(help::Help.HistoryDepth, 1);
}

// On the game's contents page Down takes the bar through every link in the order they are
// written, and on round to the first; Up the other way. Esc records the link it stood on.
TEST_F(HelpViewer, GameContentsDownAndUpReachEveryLinkInOrder) {
    SetUpHelp({});
    help::SetHelpFile(std::string(RUBAVEC_SOURCE_DIR) + "/data/RUBAVEC.HLP");
    constexpr int links = 15;
    for (const char* key : {"Down", "Up"}) {
        for (int presses = 0; presses <= links; ++presses) {
            help::Help.HistoryDepth = 0;
            std::string keys;
            for (int k = 0; k < presses; ++k) keys += std::string(key) + " ";
            Show(1, keys + "Esc");
            const int step = std::string(key) == "Down" ? presses : links - presses;
            ASSERT_EQ(help::Help.HistoryDepth, 1);
            EXPECT_EQ(History()[0].Link, step % links + 1) << presses << " x " << key;
        }
    }
}

}  // namespace
