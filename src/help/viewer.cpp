/*
 * Runs the help window as a loop: ShowHelp opens the file and the window, then calls ShowHelpPage,
 * which draws one topic, waits for a choice the page accepts and returns the next topic, until 0
 * ends the loop. Help carries the state between pages and between openings: the styles, the
 * history stack and the link to highlight first. ShowHelp does nothing until a context has been
 * set, even though it is given its topic directly.
 */
#include "help/viewer.h"

#include "help/helpfile.h"
#include "interaction/keys.h"
#include "interaction/menus.h"
#include "platform/codepage.h"
#include "screen/cells.h"
#include "screen/hints.h"
#include "screen/ioerrors.h"
#include "screen/markup.h"
#include "screen/windows.h"

namespace help {

HelpState Help;

namespace {

// An extended key counts as 256 plus its scan code, so PgUp is 256 + 73 = 329 and cannot collide
// with a link number, which fits in a byte.
constexpr uint16_t ChoicePgUp = interaction::ExtKeyBase + interaction::ScanPgUp;
constexpr uint16_t ChoicePgDn = interaction::ExtKeyBase + interaction::ScanPgDn;
// Disabled while the viewer is open, so that GetKey hands them over as 0 and a scan code instead
// of running their procedures.
constexpr uint8_t HelpHotkeys[] = {interaction::ScanF1, interaction::ScanCtrlF1,
                                   interaction::ScanAltF1};

// Expands the page text into markup, one WriteMarkup per line. False after a read error or on a
// page beyond the limits of a help file, which has been shown.
bool WritePageText() {
    std::string line;
    int lineEnds = 0;
    for (size_t read = 1;; ++read) {
        uint8_t code = 0;
        platform::BlockRead(Help.HelpFile, &code, 1);
        // On the first pass this also takes an I/O code left pending by ReadPageHeader.
        if (HelpIOFailed()) return false;
        // Tested before the limits, so a page with exactly 16 line ends or 4096 bytes can still be
        // closed by its end code.
        if (code == EndOfPage) break;
        if (read > MaxPageText || lineEnds == MaxPageLines) {
            ShowHelpError(platform::ioReadError);
            return false;
        }
        if (code == SetColour) {
            uint8_t attribute = 0;
            platform::BlockRead(Help.HelpFile, &attribute, 1);
            ++read;
            AppendColour(line, attribute, Help.HelpStyle.TextAttr);
        } else if (code == EndOfLine) {
            ++lineEnds;
            AppendToLine(line, "\\n");
            screen::WriteMarkup(line);
            line.clear();
        } else {
            AppendTextCode(line, code);
        }
    }
    screen::WriteMarkup(line);
    return true;
}

// A key on a page without links: 0 for Esc, 256 + scan code for an extended key.
uint16_t KeyChoice() {
    for (;;) {
        const uint8_t key = interaction::GetKey();
        if (key == interaction::KeyEsc) return 0;
        if (key == 0) return interaction::ExtKeyBase + interaction::GetKey();
    }
}

bool Accepted(uint16_t choice, uint16_t topic, const HelpPage& page) {
    // Choice 0 passes here too, so Esc works with or without links. The back key needs a non-empty
    // history, which PopHistory relies on.
    return choice <= page.LinkCount ||
           (choice == interaction::ExtKeyBase + Help.BackKey && Help.HistoryDepth > 0) ||
           (choice == interaction::ExtKeyBase + Help.IndexKey && topic != ContentsTopic) ||
           (choice == ChoicePgUp && page.PrevTopic != 0) ||
           (choice == ChoicePgDn && page.NextTopic != 0);
}

// Records the page being left; a page already on top only gets its link updated.
void RecordPage(uint16_t topic) {
    auto& history = Help.HelpHistory;
    // Testing the depth first keeps the unused slot 0 from being compared.
    if (Help.HistoryDepth == 0 || history[Help.HistoryDepth].Topic != topic) {
        if (Help.HistoryDepth < HistorySize) {
            ++Help.HistoryDepth;
        } else {
            // With all 254 entries in use, entry 2 moves to 1 and so on up to 254 to 253: the
            // oldest page is dropped and the top slot is overwritten below.
            for (int k = 1; k < HistorySize; ++k) history[k] = history[k + 1];
        }
        history[Help.HistoryDepth].Topic = topic;
    }
    history[Help.HistoryDepth].Link = static_cast<uint8_t>(interaction::GetLastSelection() & 0xFF);
}

// Takes the most recent history page, with its link to highlight.
uint16_t PopHistory() {
    // The depth must be above 0, since an 8-bit 0 would wrap to 255; Accepted and HelpBack check
    // it beforehand.
    const HistoryEntry entry = Help.HelpHistory[Help.HistoryDepth];
    Help.PreselectLink = entry.Link;
    --Help.HistoryDepth;
    return entry.Topic;
}

}  // namespace

void InitHelp() {
    Help = HelpState{};
}

void SetHelpFile(std::string_view name) {
    platform::Assign(Help.HelpFile, name);
}

void SetHelpContext(uint16_t& topic) {
    // Only the address is kept: the variable must outlive its use here, and later changes to it
    // decide which topic the hotkey opens.
    Help.HelpContext = &topic;
}

void SetIndexKey(uint8_t scanCode) {
    interaction::RegisterHotkey(scanCode, HelpOnContext);
    Help.IndexKey = scanCode;
}

void SetBackKey(uint8_t scanCode) {
    interaction::RegisterHotkey(scanCode, HelpBack);
    Help.BackKey = scanCode;
}

void ShowHelp(uint16_t topic) {
    if (Help.HelpContext == nullptr || Help.Showing) return;
    // Set before the file is opened, because a failure shows the error box, whose key reading can
    // still run the help hotkeys.
    Help.Showing = true;
    platform::Reset(Help.HelpFile);
    if (HelpIOFailed()) {
        Help.Showing = false;
        return;
    }
    // The page menus overwrite this value, and the interrupted caller may start its next menu on
    // it.
    const uint16_t lastSelection = interaction::GetLastSelection();
    for (uint8_t scan : HelpHotkeys) interaction::DisableHotkey(scan);

    const interaction::BoxStyle& style = Help.HelpStyle;
    const bool hinted = !style.Hint.empty();
    if (hinted) screen::PushHint(style.Hint);
    // 50 by 18 cells with the frame, which leaves the 16 text rows that MaxPageLines allows.
    screen::OpenWindow(style.BoxLeft, style.BoxTop, style.BoxLeft + 49, style.BoxTop + 17, 0);
    screen::SetTextAttr(style.TextAttr);
    screen::SetItemAttr(style.ItemAttr);
    screen::ClearWindow();
    screen::FrameWindow(style.FrameAttr, 1);
    screen::WindowTitle(style.Title, 1, style.TitleAttr);
    const bool cursorEnabled = screen::Cells.TextCursorEnabled;
    screen::HideTextCursor();

    while (topic != 0) topic = ShowHelpPage(topic);

    screen::CloseWindow();
    if (hinted) screen::PopHint();
    screen::Cells.TextCursorEnabled = cursorEnabled;
    // Drops a code still pending before Close; the second call drops Close's own, so the caller
    // finds none.
    platform::IOResult();
    platform::Close(Help.HelpFile);
    platform::IOResult();
    for (uint8_t scan : HelpHotkeys) interaction::EnableHotkey(scan);
    // The Esc that closed help must not look like an answer to the program underneath.
    screen::Cells.EscPressed = false;
    interaction::LastSelection = lastSelection;
    Help.Showing = false;
}

void HelpOnContext() {
    if (Help.Showing) return;
    Help.PreselectLink = 0;
    if (Help.HelpContext != nullptr) ShowHelp(*Help.HelpContext);
}

void HelpBack() {
    if (Help.Showing) return;
    Help.PreselectLink = 0;
    if (Help.HistoryDepth == 0) {
        HelpOnContext();
        return;
    }
    ShowHelp(PopHistory());
}

uint16_t ShowHelpPage(uint16_t topic) {
    HelpPage page;
    ReadPageHeader(Help.HelpFile, topic, page);
    screen::SetTextAttr(Help.HelpStyle.TextAttr);
    screen::ClearWindow();
    if (!WritePageText()) return 0;

    std::string footer;
    if (page.PrevTopic != 0) footer += "PgUp ";
    if (page.NextTopic != 0) footer += "PgDn ";
    screen::WindowTitle(footer, 2, Help.HelpStyle.TitleAttr);

    uint16_t choice = 0;
    do {
        if (page.LinkCount > 0) {
            choice = Help.PreselectLink;
            interaction::MenuSelect(choice, Help.HelpStyle.BarColour, true, true, false);
            // After a refused key the menu starts again on the link the user had reached, not on
            // the first.
            Help.PreselectLink = interaction::GetLastSelection();
        } else {
            choice = KeyChoice();
        }
    } while (!Accepted(choice, topic, page));
    // Must come before PopHistory, which sets the link to highlight on the page it returns to.
    Help.PreselectLink = 0;

    // Paging and going back return before RecordPage, so they add nothing to the history.
    if (choice == ChoicePgUp) return page.PrevTopic;
    if (choice == ChoicePgDn) return page.NextTopic;
    if (choice == interaction::ExtKeyBase + Help.BackKey) return PopHistory();
    const uint16_t next = choice == interaction::ExtKeyBase + Help.IndexKey ? ContentsTopic
                          : choice == 0                                     ? 0
                                        : page.LinkTargets[choice];
    // Esc gets here too: leaving topic 7 on link 3 stores that pair, and the back hotkey later
    // reopens topic 7 with link 3 highlighted.
    RecordPage(topic);
    return next;
}

bool HelpIOFailed() {
    const uint16_t code = platform::IOResult();
    if (code == 0) return false;
    ShowHelpError(code);
    return true;
}

void ShowHelpError(uint16_t code) {
    // ShowMessage takes its look from this global, so the help style is swapped in for one call
    // and the program's own put back.
    const interaction::BoxStyle kept = interaction::MessageStyle;
    interaction::MessageStyle = Help.HelpAlertStyle;
    interaction::ShowMessage(screen::IOErrorText(code) + std::string(" Zmáčkněte \\sESC\\s."_k));
    interaction::MessageStyle = kept;
}

}  // namespace help
