// The help viewer: pages of the help file in a framed window, with links, paging, the
// contents page and a history of the pages left, reachable anywhere through two hotkeys.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "interaction/dialogs.h"
#include "interaction/keys.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace help {

using platform::operator""_k;

struct HistoryEntry {
    uint16_t Topic = 0;
    uint8_t Link = 0;  // the link highlighted on that page
    bool operator==(const HistoryEntry&) const = default;
};

constexpr uint8_t HistorySize = 254;
constexpr uint16_t ContentsTopic = 1;

struct HelpState {
    interaction::BoxStyle HelpStyle{
        16,
        5,
        0x70,
        0x70,
        0x70,
        0x71,
        15,
        "Help",
        std::string("\\a74    F1\\a70-Help index    \\a74↑↓→←\\a70-Pick topic    "
                    "\\a74<─┘\\a70-Go to topic    \\a74ESC\\a70-Exit Help"_k)};
    interaction::BoxStyle HelpAlertStyle{
        10, 10, 0x47, 0x4F, 0x4F, 0x4E, 0, "Help Error", "\\a74 ESC\\a70-Exit"};
    platform::DosFile HelpFile;
    uint16_t* HelpContext = nullptr;           // the caller's topic variable; none until set
    uint8_t IndexKey = interaction::ScanF1;    // the contents page
    uint8_t BackKey = interaction::ScanAltF1;  // back in the history
    uint16_t PreselectLink = 0;  // link highlighted first on the next page; 0: the first
    std::array<HistoryEntry, HistorySize + 1> HelpHistory{};  // [1..HistoryDepth]
    uint8_t HistoryDepth = 0;
    bool Showing = false;  // the viewer or its error box is up: help never opens inside help
};
extern HelpState Help;

// The module's start values: default styles, empty history, no context.
void InitHelp();

void SetHelpFile(std::string_view name);
void SetHelpContext(uint16_t& topic);
// Binds the hotkey that shows help on the context topic (and inside the viewer the contents).
void SetIndexKey(uint8_t scanCode);
// Binds the hotkey that goes back to the most recent page of the history.
void SetBackKey(uint8_t scanCode);

// Runs the viewer from the topic until it is closed.
void ShowHelp(uint16_t topic);
// Hotkey procedures.
void HelpOnContext();
void HelpBack();
// Shows one page and returns the topic to show next, 0 to close.
uint16_t ShowHelpPage(uint16_t topic);
// Takes the pending I/O code; when there is one, shows the help error box and returns true.
bool HelpIOFailed();
// The help error box with the text of the I/O code.
void ShowHelpError(uint16_t code);

}  // namespace help
