// Reading the help file: the topic index, a page's header and the expansion of its text codes
// into markup.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/files.h"

namespace help {

// Text codes of a page.
enum : uint8_t {
    LinkToggle = 0x00,  // opens a link; the next one closes it
    SetColour = 0x01,   // followed by an attribute
    EndOfLine = 0x0D,
    Backslash = 0x5C,
    EndOfPage = 0xFF,
};
constexpr uint8_t NormalColour = 0x71;  // stands for the viewer's text attribute

// The longest expanded line; what goes beyond is lost.
constexpr size_t MaxLineLength = 255;
// A page holds at most the 16 lines of the viewer's window, and its text at most 16 lines of
// 255 codes with their line ends: a page beyond that is no page of a help file (a million line
// ends would scroll the window for minutes), and the viewer refuses it as a read error.
constexpr int MaxPageLines = 16;
constexpr size_t MaxPageText = MaxPageLines * (MaxLineLength + 1);

struct HelpPage {
    uint16_t PrevTopic = 0;  // 0: none
    uint16_t NextTopic = 0;
    uint8_t LinkCount = 0;
    std::array<uint16_t, 256> LinkTargets{};  // [1..LinkCount]
};

// Where the page of the topic begins. The index position is computed in full width, so a
// topic beyond the index reads past the end of the file instead of another topic's entry.
uint32_t TopicOffset(platform::DosFile& file, uint16_t topic);

// Seeks to the page and reads its header; a failure stays pending as the file's I/O code.
void ReadPageHeader(platform::DosFile& file, uint16_t topic, HelpPage& page);

// Appends the markup of one ordinary text code (not a colour, line end or end of page).
void AppendTextCode(std::string& line, uint8_t code);
// Appends the colour escape for an attribute, with NormalColour standing for textAttr.
void AppendColour(std::string& line, uint8_t attribute, uint8_t textAttr);
// Appends text to the line, cut to MaxLineLength.
void AppendToLine(std::string& line, std::string_view text);

}  // namespace help
