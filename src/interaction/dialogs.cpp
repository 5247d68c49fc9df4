#include "interaction/dialogs.h"

#include <algorithm>

#include "interaction/keys.h"
#include "interaction/menus.h"
#include "platform/codepage.h"
#include "screen/cells.h"
#include "screen/hints.h"
#include "screen/markup.h"
#include "screen/textutil.h"
#include "screen/windows.h"

namespace interaction {

using platform::operator""_k;

BoxStyle QuestionStyle;
BoxStyle MessageStyle;

void InitDialogStyles() {
    QuestionStyle = BoxStyle{10,
                             20,
                             0x47,
                             0x4F,
                             0x4F,
                             0x4E,
                             15,
                             std::string("Chyba"_k),
                             std::string("\\a74 Esc\\a70-Přerušení"_k)};
    MessageStyle = QuestionStyle;
}

namespace {

// Reads keys until one is an answer (result: its place in answers) or Esc (result 0).
uint8_t WaitForAnswer(std::string_view answers) {
    const std::string upper = screen::UpperCz(answers);
    for (;;) {
        const uint8_t key = GetKey();
        screen::Cells.EscPressed = key == KeyEsc;
        if (key == KeyEsc) return 0;
        // An extended key's scan code is no letter: 72 (Up) would read as 'H'.
        if (key == 0) {
            GetKey();
            continue;
        }
        const size_t place = upper.find(screen::UpperAscii(static_cast<char>(key)));
        if (place != std::string::npos) return static_cast<uint8_t>(place + 1);
    }
}

}  // namespace

uint8_t AskQuestion(std::string_view text, std::string_view answers) {
    const BoxStyle& style = QuestionStyle;
    // The frame takes the outer cells and leaves one row exactly as wide as the text.
    const int right = std::min(255, style.BoxLeft + screen::VisibleLength(text) + 1);
    screen::OpenWindow(style.BoxLeft, style.BoxTop, static_cast<uint8_t>(right),
                       static_cast<uint8_t>(std::min(255, style.BoxTop + 2)), 0);
    screen::SetTextAttr(style.TextAttr);
    screen::SetItemAttr(style.ItemAttr);
    screen::FrameWindow(style.FrameAttr, 2);
    screen::WindowTitle(style.Title, 1, style.TitleAttr);
    screen::WriteMarkup(text);
    // Kept: the style may change while the box waits (a hotkey can run another dialogue).
    const std::string hint = style.Hint;
    if (!hint.empty()) screen::PushHint(hint);

    uint8_t result = 0;
    const screen::WindowRecord& w = *screen::CurrentWindow;
    if (w.HasItems && w.ItemCount > 0 && !answers.empty()) {
        uint16_t selection = 1;
        MenuSelect(selection, style.BarColour, false, true, true);
        result = static_cast<uint8_t>(selection);
    } else {
        result = WaitForAnswer(answers);
    }

    screen::CloseWindow();
    if (!hint.empty()) screen::PopHint();
    return result;
}

void ShowMessage(std::string_view text) {
    const BoxStyle kept = QuestionStyle;
    QuestionStyle = MessageStyle;
    AskQuestion(text, "");
    screen::Cells.EscPressed = false;
    QuestionStyle = kept;
}

}  // namespace interaction
