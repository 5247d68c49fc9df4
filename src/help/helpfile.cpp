/*
 * Finds a page through the file's index, decodes its header with the low byte of each number
 * first, and turns text codes into markup lines.
 */
#include "help/helpfile.h"

#include "screen/textutil.h"

namespace help {

uint32_t TopicOffset(platform::DosFile& file, uint16_t topic) {
    uint8_t entry[4] = {};
    platform::Seek(file, uint32_t{4} * topic);
    platform::BlockRead(file, entry, 4);
    const uint32_t pageBase = entry[0] | entry[1] << 8 | entry[2] << 16 | uint32_t{entry[3]} << 24;
    return pageBase + 3;
}

void ReadPageHeader(platform::DosFile& file, uint16_t topic, HelpPage& page) {
    uint8_t header[5] = {};
    platform::Seek(file, TopicOffset(file, topic));
    platform::BlockRead(file, header, 5);
    page.PrevTopic = static_cast<uint16_t>(header[0] | header[1] << 8);
    page.NextTopic = static_cast<uint16_t>(header[2] | header[3] << 8);
    page.LinkCount = header[4];
    // LinkCount is one byte, so k ends at 255 at most and fits the 256 slots. The loop leaves the
    // file at the page's first text code, where the viewer reads on.
    for (int k = 1; k <= page.LinkCount; ++k) {
        uint8_t target[2] = {};
        platform::BlockRead(file, target, 2);
        page.LinkTargets[k] = static_cast<uint16_t>(target[0] | target[1] << 8);
    }
}

void AppendToLine(std::string& line, std::string_view text) {
    line += text;
    if (line.size() > MaxLineLength) line.resize(MaxLineLength);
}

void AppendTextCode(std::string& line, uint8_t code) {
    if (code == LinkToggle) {
        AppendToLine(line, "\\s");
    } else if (code == Backslash) {
        // Doubled so that the markup does not take it as the start of an escape.
        AppendToLine(line, "\\\\");
    } else {
        AppendToLine(line, std::string(1, static_cast<char>(code)));
    }
}

void AppendColour(std::string& line, uint8_t attribute, uint8_t textAttr) {
    // With textAttr 0x70, a stored 0x71 comes out as 0x70, while 0x4F stays 0x4F.
    const uint8_t shown = attribute == NormalColour ? textAttr : attribute;
    AppendToLine(line, "\\a" + screen::HexStr(shown, 1));
}

}  // namespace help
