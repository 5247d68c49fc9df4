// Help compiler. Turns the readable help source (UTF-8, described in HELP-FORMAT.md) into the
// help file the viewer reads, and with --dump turns a help file back into the source form.
//
//   helpc SOURCE HELPFILE        compile; nothing is written when the source has errors
//   helpc --dump HELPFILE [OUT]  write the source form to OUT or to standard output
//
// The compiler refuses whatever the viewer could not show: lines wider than its window, pages
// taller than it, links to missing topics, more links than a window records.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/codepage.h"

namespace {

// Parses the source line by line into pages of text codes, checks topics and links across the
// whole set, and only then builds the binary file in memory and writes it. Errors go through one
// Compiler object that prints and counts them, so a run can report several, and the count decides
// whether the output is opened at all. Dumping goes straight from the file's bytes to source text
// without Page objects. A change to the page layout therefore has to be made in Build and Dump
// together, and a change to the markup in CompileLine and DumpText.
constexpr int WindowColumns = 48;
constexpr int WindowRows = 16;
// Build stores the number of links in one byte, so this limit must not go above 255.
constexpr int MaxLinks = 70;
constexpr int MaxMarkupLine = 255;
// Exclusive: the highest topic is 16383, which fits the 16-bit fields that Put16 writes.
constexpr uint32_t TopicLimit = 16384;

// Text codes of a page.
constexpr uint8_t LinkToggle = 0x00;
// The byte after this one is the colour itself and may have any value, even that of another mark,
// so a reader must take the two together.
constexpr uint8_t SetColour = 0x01;
constexpr uint8_t EndOfLine = 0x0D;
// Stored as a single ordinary byte; it is special only in CompileLine's markup count, where it
// costs two characters.
constexpr uint8_t Backslash = 0x5C;
constexpr uint8_t EndOfPage = 0xFF;

struct Page {
    // Zero in Prev or Next means there is no such neighbour: Check accepts it and Dump leaves the
    // word out.
    uint32_t Topic = 0, Prev = 0, Next = 0;
    int Line = 0;                 // source line of the @topic directive
    std::vector<uint32_t> Links;  // targets in the order of the links in the text
    std::vector<int> LinkLines;   // source line of each link
    std::string Text;             // text codes, without the end-of-page byte
    // Counts source lines, blank ones included. Parse also uses it to decide on a line-end byte,
    // because Text is still empty after a blank first line.
    int Rows = 0;
};

struct Compiler {
    std::string Name;
    std::vector<Page> Pages;
    int Errors = 0;

    // Only reports and counts; the caller decides whether to go on. Compile refuses to write once
    // the count is above zero, so half-built pages left by an error never reach Build.
    void Error(int line, const std::string& message) {
        std::cerr << Name << ':' << line << ": " << message << '\n';
        ++Errors;
    }
};

std::string Hex2(unsigned value) {
    static const char digits[] = "0123456789ABCDEF";
    return {digits[(value >> 4) & 15], digits[value & 15]};
}

std::string CodePoint(char32_t c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
}

// Accepts digits only, with no sign or spaces. Nine digits give at most 999999999, which fits 32
// bits, so the sum cannot overflow. On failure value may already have been changed.
bool ParseNumber(const std::string& text, uint32_t& value) {
    if (text.empty() || text.size() > 9) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The characters that mark links and colours; doubled they stand for themselves.
bool IsMarker(char32_t c) {
    return c == '[' || c == ']' || c == '|' || c == '{' || c == '}';
}

// Compiles one source line into text codes appended to the page.
void CompileLine(Compiler& compiler, const std::string& line, int lineNo, Page& page) {
    // Two widths are kept: columns counts the characters shown, markup the longer form with its
    // marks. For "{1F}[A|12]" the text codes are 01 1F 00 41 00, columns is 1 and markup is
    // 2+4+2+1+2 = 11.
    int columns = 0;
    int markup = 2;  // the line end
    bool inLink = false;
    size_t i = 0;
    while (i < line.size()) {
        const size_t at = i;
        char32_t c = 0;
        if (!platform::DecodeUtf8(line, i, c)) {
            compiler.Error(lineNo, "malformed UTF-8");
            return;
        }
        // Tested before the single markers, so "[[" is a literal bracket and "[[[" is a literal
        // bracket followed by the start of a link. Comparing one byte is enough because the
        // markers are ASCII.
        if (IsMarker(c) && i < line.size() && line[i] == static_cast<char>(c)) {
            ++i;  // a doubled marker is the character itself
        } else if (c == '[') {
            if (inLink) {
                compiler.Error(lineNo, "'[' inside a link (write [[ for the character)");
                return;
            }
            page.Text += static_cast<char>(LinkToggle);
            markup += 2;
            inLink = true;
            continue;
        } else if (c == '|') {
            const size_t close = line.find(']', i);
            uint32_t target = 0;
            if (!inLink) {
                compiler.Error(lineNo, "'|' outside a link (write || for the character)");
                return;
            }
            // The target is taken from the source here and kept in Links; the text gets only the
            // closing toggle. In "|12]" the digits between the bar and the bracket give 12, and
            // reading resumes after the bracket. Whether the topic exists is left to Check, since
            // it may be defined further down.
            if (close == std::string::npos || !ParseNumber(line.substr(i, close - i), target)) {
                compiler.Error(lineNo, "a link ends with |TOPIC] (a topic number)");
                return;
            }
            page.Text += static_cast<char>(LinkToggle);
            page.Links.push_back(target);
            page.LinkLines.push_back(lineNo);
            markup += 2;
            inLink = false;
            i = close + 1;
            continue;
        } else if (c == '{') {
            const size_t close = line.find('}', i);
            // The position test comes first: it also fails when there is no closing brace, so the
            // two digits are read only when they are known to be there.
            if (close != i + 2 || HexDigit(line[i]) < 0 || HexDigit(line[i + 1]) < 0) {
                compiler.Error(lineNo, "a colour is {XY}, two hexadecimal digits");
                return;
            }
            page.Text += static_cast<char>(SetColour);
            page.Text += static_cast<char>(HexDigit(line[i]) * 16 + HexDigit(line[i + 1]));
            markup += 4;
            i = close + 1;
            continue;
        } else if (c == ']' || c == '}') {
            compiler.Error(lineNo, std::string("'") + static_cast<char>(c) +
                                       "' without its opening mark (write it twice)");
            return;
        }
        // Control characters, tabs among them, are turned away before the code page is asked, and
        // get -2 so that their message differs from that of a character without a code.
        const int code = c < 0x20 || c == 0x7F ? -2 : platform::codepage_detail::Encode(c);
        std::string shown(line, at, i - at);
        if (code == -2) {
            compiler.Error(lineNo, "control character " + CodePoint(c));
            return;
        }
        if (code < 0) {
            compiler.Error(lineNo, "'" + shown + "' (" + CodePoint(c) + ") has no Kamenický code");
            return;
        }
        // A printable character can still have a code equal to one of the marks. Written out, it
        // would be read as a link, colour, line end or page end, so it is refused.
        if (code == LinkToggle || code == SetColour || code == EndOfLine || code == EndOfPage) {
            compiler.Error(lineNo, "'" + shown + "' has the code 0x" + Hex2(code) +
                                       ", which the help file uses for its own marks");
            return;
        }
        page.Text += static_cast<char>(code);
        ++columns;
        markup += code == Backslash ? 2 : 1;
    }
    // These checks are reached only by a line that compiled to its end; the earlier errors return
    // at once, so a broken line gives one message.
    if (inLink) compiler.Error(lineNo, "link not closed on its line");
    if (columns > WindowColumns)
        compiler.Error(lineNo, "line is " + std::to_string(columns) +
                                   " columns wide; the help window shows " +
                                   std::to_string(WindowColumns));
    if (markup > MaxMarkupLine)
        compiler.Error(lineNo, "line needs " + std::to_string(markup) +
                                   " characters of markup; at most 255 are shown");
}

// Reads "@topic N prev=N next=N # comment".
bool ParseTopicLine(Compiler& compiler, const std::string& line, int lineNo, Page& page) {
    // Without a '#' the search gives npos and substr keeps the whole line.
    std::istringstream words(line.substr(0, line.find('#')));
    std::string word;
    words >> word;  // @topic
    if (!(words >> word) || !ParseNumber(word, page.Topic)) {
        compiler.Error(lineNo, "@topic needs a topic number");
        return false;
    }
    while (words >> word) {
        // Both prefixes are five characters long, which is why substr(5) below serves either. A
        // repeated word overwrites the earlier value.
        uint32_t* field = word.rfind("prev=", 0) == 0   ? &page.Prev
                          : word.rfind("next=", 0) == 0 ? &page.Next
                                                        : nullptr;
        if (field == nullptr || !ParseNumber(word.substr(5), *field)) {
            compiler.Error(lineNo, "unknown word '" + word + "' (prev=N or next=N)");
            return false;
        }
    }
    return true;
}

void Parse(Compiler& compiler, std::istream& in) {
    std::string line;
    int lineNo = 0;
    Page* page = nullptr;
    while (std::getline(in, line)) {
        ++lineNo;
        // The file is opened in binary mode, so the carriage return of a CRLF line end is still
        // here and would be refused as a control character.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A UTF-8 byte order mark would hide the first @topic or '#' from the tests below.
        if (lineNo == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        if (page == nullptr) {
            const size_t first = line.find_first_not_of(" \t");
            // Blank lines and '#' comments are skipped only between pages; inside a page both are
            // text.
            if (first == std::string::npos || line[first] == '#') continue;
            if (line.rfind("@topic", 0) != 0 || (line.size() > 6 && line[6] != ' ')) {
                compiler.Error(lineNo, "expected @topic (text belongs inside a page)");
                continue;
            }
            compiler.Pages.emplace_back();
            // The pointer stays valid while the page is open, because Pages grows only when no
            // page is open.
            page = &compiler.Pages.back();
            page->Line = lineNo;
            // The result is not needed: a failure is already counted, and keeping the page open
            // lets its text be checked instead of giving an error for each line.
            ParseTopicLine(compiler, line, lineNo, *page);
            continue;
        }
        if (line == "@end") {
            page = nullptr;
            continue;
        }
        if (!line.empty() && line[0] == '@') {
            if (line.size() < 2 || line[1] != '@') {
                compiler.Error(lineNo, "unknown directive in a page (write @@ for a text @)");
                continue;
            }
            line.erase(0, 1);
        }
        // The line end separates lines and does not close them: lines A and B become A 0D B, with
        // nothing after B. DumpText relies on this when it writes the last line.
        if (page->Rows > 0) page->Text += static_cast<char>(EndOfLine);
        ++page->Rows;
        CompileLine(compiler, line, lineNo, *page);
        // Testing for equality reports a long page once, at its 17th line, and not again for the
        // lines after it.
        if (page->Rows == WindowRows + 1)
            compiler.Error(lineNo, "page has more than " + std::to_string(WindowRows) +
                                       " lines; the help window would scroll");
    }
    if (page != nullptr)
        compiler.Error(lineNo, "page of topic " + std::to_string(page->Topic) + " has no @end");
}

// Checks topics and links; returns the pages by topic.
std::vector<const Page*> Check(Compiler& compiler) {
    std::map<uint32_t, const Page*> byTopic;
    for (const Page& page : compiler.Pages) {
        if (page.Topic == 0 || page.Topic >= TopicLimit) {
            compiler.Error(page.Line,
                           "topic numbers run from 1 to " + std::to_string(TopicLimit - 1));
        } else if (!byTopic.emplace(page.Topic, &page).second) {
            compiler.Error(page.Line, "topic " + std::to_string(page.Topic) + " is defined twice");
        }
    }
    std::vector<const Page*> ordered;
    for (const auto& [topic, page] : byTopic) {
        // The map runs in ascending order, so the first mismatch is the first gap: with topics 1,
        // 2 and 4, two pages are in ordered when 4 comes up, and topic 3 is reported. Without
        // gaps, Build can use the position in the vector as the topic number.
        if (topic != ordered.size() + 1) {
            compiler.Error(page->Line, "topic " + std::to_string(ordered.size() + 1) +
                                           " is missing; topics are numbered from 1 without gaps");
            break;
        }
        ordered.push_back(page);
    }
    if (compiler.Pages.empty()) compiler.Error(1, "no pages; topic 1 is the contents page");
    auto exists = [&](uint32_t topic) { return byTopic.count(topic) != 0; };
    for (const Page& page : compiler.Pages) {
        if (page.Prev != 0 && !exists(page.Prev))
            compiler.Error(page.Line, "prev=" + std::to_string(page.Prev) + ": no such topic");
        if (page.Next != 0 && !exists(page.Next))
            compiler.Error(page.Line, "next=" + std::to_string(page.Next) + ": no such topic");
        for (size_t k = 0; k < page.Links.size(); ++k) {
            if (!exists(page.Links[k]))
                compiler.Error(page.LinkLines[k], "link to topic " + std::to_string(page.Links[k]) +
                                                      ", which does not exist");
        }
        if (page.Links.size() > MaxLinks)
            compiler.Error(page.LinkLines[MaxLinks],
                           "more than " + std::to_string(MaxLinks) + " links on one page");
    }
    return ordered;
}

// Low byte first, whatever the machine's byte order. Higher bits are dropped without notice, so
// values must already be in range, as Check makes sure for topics and links.
void Put16(std::string& out, uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// The topic index (an entry for topic 0 and each topic), then the pages in topic order.
// A page starts three bytes after its index entry's value; those bytes are never read, so the
// value is simply the page's position minus three.
std::string Build(const std::vector<const Page*>& pages) {
    std::string body;
    std::vector<uint32_t> starts;
    // The index size is known before any page is laid out. With two pages it is 12 bytes, so page
    // 1 starts at 12 and its entry is 9. If that page has no links and the text "Hi", it takes
    // 2+2+1+2+1 = 8 bytes, so page 2 starts at 20 and its entry is 17.
    const auto indexSize = static_cast<uint32_t>(4 * (pages.size() + 1));
    for (const Page* page : pages) {
        starts.push_back(indexSize + static_cast<uint32_t>(body.size()));
        Put16(body, page->Prev);
        Put16(body, page->Next);
        body += static_cast<char>(page->Links.size());
        for (uint32_t target : page->Links) Put16(body, target);
        body += page->Text;
        body += static_cast<char>(EndOfPage);
    }
    std::string file;
    // The entry for topic 0 keeps topic t's entry at offset 4*t, which is how Dump finds it.
    Put32(file, 0);
    for (uint32_t start : starts) Put32(file, start - 3);
    return file + body;
}

int Compile(const std::string& sourceName, const std::string& outputName) {
    Compiler compiler;
    compiler.Name = sourceName;
    std::ifstream in(sourceName, std::ios::binary);
    if (!in) {
        std::cerr << sourceName << ": cannot be read\n";
        return 1;
    }
    Parse(compiler, in);
    const std::vector<const Page*> pages = Check(compiler);
    if (compiler.Errors > 0) {
        std::cerr << sourceName << ": " << compiler.Errors << " error(s); " << outputName
                  << " not written\n";
        return 1;
    }
    const std::string file = Build(pages);
    // Opening truncates the old help file, so it happens only after the checks have passed and the
    // new contents are complete. A failed open also shows up in the write test below.
    std::ofstream out(outputName, std::ios::binary | std::ios::trunc);
    if (!out.write(file.data(), static_cast<std::streamsize>(file.size())) || !out.flush()) {
        std::cerr << outputName << ": cannot be written\n";
        return 1;
    }
    return 0;
}

uint32_t Get16(const std::string& file, size_t at) {
    // The casts to unsigned keep bytes from 0x80 up from being sign-extended into the upper bits.
    // The caller must have checked that both bytes exist.
    return static_cast<uint8_t>(file[at]) | static_cast<uint8_t>(file[at + 1]) << 8;
}

uint32_t Get32(const std::string& file, size_t at) {
    return Get16(file, at) | Get16(file, at + 2) << 16;
}

// Writes one page's text codes as source lines; false (with a message) where the source form
// has no way to say it.
bool DumpText(const std::string& file, size_t at, const std::vector<uint32_t>& links,
              uint32_t topic, std::string& out) {
    auto fail = [&](const std::string& message) {
        std::cerr << "topic " << topic << ": " << message << '\n';
        return false;
    };
    std::string line;
    size_t link = 0;
    bool inLink = false;
    auto endLine = [&] {
        // A leading '@' is doubled, or Parse would take the line for a directive; Parse removes
        // the extra one.
        if (!line.empty() && line[0] == '@') line.insert(0, 1, '@');
        out += line + '\n';
        line.clear();
    };
    for (;; ++at) {
        if (at >= file.size()) return fail("the text has no end-of-page byte");
        const auto byte = static_cast<uint8_t>(file[at]);
        if (byte == EndOfPage) break;
        if (byte == LinkToggle) {
            if (!inLink) {
                // Checked when the link opens, so links[link] below is in range when the same link
                // closes.
                if (link >= links.size()) return fail("more links in the text than LinkCount");
                line += '[';
            } else {
                line += '|' + std::to_string(links[link++]) + ']';
            }
            inLink = !inLink;
        } else if (byte == SetColour) {
            // Steps onto the colour byte here, so a colour of 0xFF or 0x0D is not mistaken for a
            // page or line end.
            if (++at >= file.size()) return fail("the text ends inside a colour");
            line += '{' + Hex2(static_cast<uint8_t>(file[at])) + '}';
        } else if (byte == EndOfLine) {
            if (inLink) return fail("a link runs over a line end");
            endLine();
        } else {
            const char32_t c = platform::codepage_detail::Table[byte];
            if (IsMarker(c)) line += static_cast<char>(c);
            platform::AppendUtf8(line, c);
        }
    }
    if (inLink) return fail("a link is not closed");
    if (link != links.size()) return fail("fewer links in the text than LinkCount");
    // Writes the last line, which has no line-end byte. An empty text gives one blank line, which
    // compiles back to the same empty text.
    endLine();
    return true;
}

int Dump(const std::string& fileName, const std::string& outputName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        std::cerr << fileName << ": cannot be read\n";
        return 1;
    }
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The index runs up to the first page, which is topic 1's.
    const uint64_t first = file.size() >= 8 ? uint64_t{Get32(file, 4)} + 3 : 0;
    if (first < 8 || first % 4 != 0 || first > file.size()) {
        std::cerr << fileName << ": no topic index\n";
        return 1;
    }
    std::string out;
    // The position of the first page gives the number of entries: 12 means three, topic 0 and
    // topics 1 and 2.
    for (uint32_t topic = 1; topic < first / 4; ++topic) {
        const uint64_t at = uint64_t{Get32(file, 4 * topic)} + 3;
        // Five bytes are the fixed part of a page: prev, next and the link count. They must be
        // inside the file before the count can be read and the links checked.
        if (at + 5 > file.size()) {
            std::cerr << fileName << ": topic " << topic << ": page beyond the end of the file\n";
            return 1;
        }
        const uint32_t prev = Get16(file, at), next = Get16(file, at + 2);
        const auto count = static_cast<uint8_t>(file[at + 4]);
        if (at + 5 + 2 * count > file.size()) {
            std::cerr << fileName << ": topic " << topic << ": links beyond the end of the file\n";
            return 1;
        }
        std::vector<uint32_t> links;
        for (int k = 0; k < count; ++k) links.push_back(Get16(file, at + 5 + 2 * k));
        if (topic > 1) out += '\n';
        out += "@topic " + std::to_string(topic);
        if (prev != 0) out += " prev=" + std::to_string(prev);
        if (next != 0) out += " next=" + std::to_string(next);
        out += '\n';
        if (!DumpText(file, at + 5 + 2 * count, links, topic, out)) return 1;
        out += "@end\n";
    }
    // Reached only when all pages have been converted, so a damaged file leaves neither partial
    // output nor an overwritten target.
    if (outputName.empty()) {
        std::cout << out;
        return std::cout.flush() ? 0 : 1;
    }
    std::ofstream dumped(outputName, std::ios::binary | std::ios::trunc);
    if (!dumped.write(out.data(), static_cast<std::streamsize>(out.size())) || !dumped.flush()) {
        std::cerr << outputName << ": cannot be written\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args.size() <= 3 && args[0] == "--dump")
        return Dump(args[1], args.size() == 3 ? args[2] : "");
    if (args.size() == 2 && args[0] != "--dump") return Compile(args[0], args[1]);
    std::cerr << "usage: helpc SOURCE HELPFILE\n       helpc --dump HELPFILE [SOURCE]\n";
    return 2;
}
