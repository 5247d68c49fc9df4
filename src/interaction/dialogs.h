// The question box, which waits for one of a set of answers, and the message box, which waits
// for Esc. Both are one line of markup in a small framed window, placed and coloured by a style.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace interaction {

struct BoxStyle {
    uint8_t BoxLeft = 0;  // screen cell of the frame's top-left corner
    uint8_t BoxTop = 0;
    uint8_t FrameAttr = 0;
    uint8_t TitleAttr = 0;
    uint8_t TextAttr = 0;
    uint8_t ItemAttr = 0;   // attribute of the answer items
    uint8_t BarColour = 0;  // XOR colour of the selection bar
    std::string Title;      // in the top frame line; empty for none
    std::string Hint;       // key-help text while the box is open; empty for none
};

extern BoxStyle QuestionStyle;  // used by AskQuestion
extern BoxStyle MessageStyle;   // used by ShowMessage

// The styles' start values: the question box's, and the message box as a copy of it.
void InitDialogStyles();

// Shows text (markup, one line) and returns the number of the answer chosen, 0 for Esc.
// The answers are the text's items, chosen with the menu, in the order of their letters in
// answers; without items the key typed is looked up in answers.
uint8_t AskQuestion(std::string_view text, std::string_view answers);
// Shows text until Esc is pressed; EscPressed is false afterwards.
void ShowMessage(std::string_view text);

}  // namespace interaction
