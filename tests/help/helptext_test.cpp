// What the game's own help pages say, read from the committed help file through the compiler's
// dump: statements that were not true of the game are gone, the ones that are stand there.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// Joining the lines lets one search find a sentence that wraps in the source.
struct Page {
    std::string Text;                // the page's lines joined by blanks, marks and links as text
    std::vector<std::string> Links;  // the text of each link
};

// The committed help file's pages by topic, from `helpc --dump`.
std::map<int, Page> ReadHelpPages() {
    const std::string command = std::string(RUBAVEC_BINARY_DIR) + "/tools/helpc --dump " +
                                RUBAVEC_SOURCE_DIR + "/data/RUBAVEC.HLP";
    std::string source;
    // If the tool cannot be started the source stays empty and so does the map; the page count
    // checked in the first test reports that.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) source.append(buffer, n);
        pclose(pipe);
    }
    // The colour pattern matches marks such as {0F}. The link pattern captures the shown text and
    // drops the topic, so [Pravidla|2] yields Pravidla.
    const std::regex colour(R"(\{[0-9A-F]{2}\})"), link(R"(\[([^|\]]*)\|[0-9]+\])");
    std::map<int, Page> pages;
    std::istringstream lines(source);
    std::string line;
    Page* page = nullptr;
    while (std::getline(lines, line)) {
        if (line.rfind("@topic ", 0) == 0) {
            // stoi stops at the first character that is no digit, so "1 next=2" gives 1. The
            // pointer stays valid while pages are added, since a map does not move its elements.
            page = &pages[std::stoi(line.substr(7))];
        } else if (line == "@end") {
            // Lines between pages belong to none and are skipped until the next @topic.
            page = nullptr;
        } else if (page) {
            // Colours go first, so that their hex digits end up neither in the page's text nor in
            // a link's, where the last test would take them for typed keys.
            line = std::regex_replace(line, colour, "");
            for (std::sregex_iterator m(line.begin(), line.end(), link), end; m != end; ++m)
                page->Links.push_back((*m)[1]);
            // Only after the links are collected, since this replaces each mark by its text.
            line = std::regex_replace(line, link, "$1");
            // On a blank line find_first_not_of gives npos, so everything is erased and the line
            // adds nothing.
            line.erase(0, line.find_first_not_of(' '));
            if (!line.empty()) page->Text += (page->Text.empty() ? "" : " ") + line;
        }
    }
    // Runs of blanks (the tables' columns) count as one.
    for (auto& [topic, p] : pages) p.Text = std::regex_replace(p.Text, std::regex(" +"), " ");
    return pages;
}

const std::map<int, Page>& Pages() {
    // The dumper runs once, on the first call; the tests then share the result.
    static const std::map<int, Page> pages = ReadHelpPages();
    return pages;
}

TEST(HelpText, StatementsThatWereNotTrueAreGone) {
    // Searching an empty map would find none of the phrases and pass, so the number of pages is
    // checked first.
    ASSERT_EQ(Pages().size(), 16u);
    const struct {
        int Topic;  // 0: no page
        const char* Text;
    } gone[] = {
        {10, "Hru lze kdykoli přerušit"},
        {10, "Čtyři hráči volí mezerník"},
        {15, "šipky, písmena"},
        {15, "platí, jen jsou-li"},
        {13, "Hraje se klávesnicí nebo myší"},
        {16, "Hraje se klávesnicí nebo myší"},
        {16, "Program napsali autoři programu Rubavec"},
        {12, "vrátí se do menu"},
        {5, "smí přeskočit"},
        {5, "zahrát"},
        {5, "Hráč končí"},
        {3, "s ní hozenou"},
        {8, "černobílé"},
        {14, "kam by hod dopočítal"},
        {7, "Počítači kostka zmizí"},
        {9, "do stisku"},
        {0, "stránk"},
        {0, "hodnot"},
        {0, "hrající"},
        {0, "startovní pole"},
        {0, "startovním poli"},
        {0, "Demo"},
    };
    for (const auto& [topic, text] : gone) {
        for (const auto& [t, page] : Pages()) {
            // A phrase tied to a topic may rightly stand on another page: "zahrát" is looked for
            // on page 5 only, "Demo" on all 16. The search minds case, so the spelling demO is not
            // caught.
            if (topic != 0 && topic != t) continue;
            EXPECT_EQ(page.Text.find(text), std::string::npos) << "p." << t << ": " << text;
        }
    }
}

TEST(HelpText, WhatTheGameDoesIsSaid) {
    // Phrases need single blanks, because ReadHelpPages has collapsed runs of them, and they may
    // cross line ends of the source.
    const struct {
        int Topic;
        std::string Text;
    } said[] = {
        {2, "nebo dokud někdo nestiskne Esc. Pak se program vrátí do hlavního menu."},
        {9, "nebo dokud někdo nestiskne Esc. Pak se program vrátí do hlavního menu."},
        {2, "Konec se neoznamuje"},
        {3, "s žádnou z nich hozeným číslem"},
        {5, "přitom smí přeskakovat vlastní figurky."},
        {5, "Na druhé kolo figurka nejde."},
        {5, "Hráč dohrál"},
        {5, "nelze táhnout"},
        {5, "přeskakuje"},
        {7, "U počítače kostka sama zmizí"},
        {8, "Na jednobarevném monitoru se figurky liší vzorem."},
        {9, "Začíná hráč s nejnižším číslem, o pořadí se nehází."},
        {9, "demO"},
        {9, "myš se nečte"},
        {10, "Položku Čtyři hráči zvolíte mezerníkem (má červené podtržítko místo písmene)."},
        {10, "zvýrazní Ano, takže Enter i levé tlačítko myši program ukončí"},
        {10, "po spuštění jsou vždy zapnuté"},
        {10, "bez dotazu a bez možnosti se k ní vrátit; u oznámení Nelze táhnout nefunguje."},
        {11, "Alt+F1, Backspace"},
        {11, "Řádek dole ukazuje, které klávesy právě fungují."},
        {12, "Esc ukončí hru a vrátí vás do menu"},
        {12, "na jejímž poli je hrot ukazatele"},
        {13, "prostřední tlačítko"},
        {13, "pravé tlačítko nic nedělá, v nápovědě ji zavře"},
        {13, "Myší nelze listovat, vracet se ani otevřít nápovědu; v režimu demO se myš nečte."},
        {14, "na které by hozené číslo dosáhlo"},
        {14, "vybere jeden náhodně"},
        {15, "mezerník další odkaz bez velkého písmene"},
        {15, "zpět; totéž Backspace"},
        {15, "Zpět (dole Předchozí strana)"},
        {15, "fungují, jen pokud"},
        {15, "Ovládání myší viz Myš."},
        {16, std::string("Rubavec ") + RUBAVEC_VERSION},
        {16, "GNU GPL verze 2 nebo novější"},
        {16, RUBAVEC_HOMEPAGE},
        {16, "Nápověda se otevře sama po spuštění"},
    };
    // Looking a page up with at() throws if the topic is missing; the map is const and cannot grow
    // an empty page.
    for (const auto& [topic, text] : said)
        EXPECT_NE(Pages().at(topic).Text.find(text), std::string::npos)
            << "p." << topic << ": " << text << "\nthe page says: " << Pages().at(topic).Text;
}

// A typed letter reaches a link only through the link's first capital letter or digit; the
// page on the help's keys names the pages where links have one.
TEST(HelpText, PagesWithLettersForTheirLinksAreTheOnesNamed) {
    // Gathers the topics that have at least one link with a plain capital or a digit. The text is
    // UTF-8, so the bytes of Č or Š fall outside A to Z: Pravidla counts through its P, Čtyři
    // would not count.
    std::set<int> lettered;
    for (const auto& [topic, page] : Pages())
        for (const std::string& link : page.Links)
            for (char c : link)
                if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
                    lettered.insert(topic);
                    // Leaves only the loop over this link's characters; further links of the page
                    // insert the same topic again, which a set ignores.
                    break;
                }
    // A change to the links can alter this set; the list here and the sentence on page 15 must
    // then change together.
    EXPECT_EQ(lettered, (std::set<int>{1, 2, 9, 15, 16}));
    EXPECT_NE(Pages().at(15).Text.find("(strany 1, 2, 9, 15, 16)"), std::string::npos);
}

}  // namespace
