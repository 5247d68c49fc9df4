/*
 * Keeps a stack of help texts and draws the top one on the screen's bottom row. Pushes and pops
 * save the current window's text state, draw in the full-screen window and restore the state, so
 * both need a current window.
 */
#include "screen/hints.h"

#include <string>

#include "screen/cells.h"
#include "screen/font.h"
#include "screen/markup.h"
#include "screen/textutil.h"
#include "screen/windows.h"

namespace screen {

HintState Hints;

void PushHint(std::string_view text) {
    TextState& own = CurrentWindow->OwnState;
    SaveTextState(own);
    FullScreenWindow();

    const int16_t top = CellTop(ScreenRows);
    // Saved at the first push alone: later the row holds a hint, not what the last pop must put
    // back.
    if (Hints.HintDepth == 0) {
        Hints.SavedRow.resize(platform::ImageSize(CellLeft(1), top, CellRight(ScreenColumns),
                                                  CellBottom(ScreenRows)));
        platform::GetImage(CellLeft(1), top, CellRight(ScreenColumns), CellBottom(ScreenRows),
                           Hints.SavedRow);
    }
    // With 20 texts on the stack the depth stays and the new text replaces the top one.
    if (Hints.HintDepth < MaxHintDepth) ++Hints.HintDepth;

    // The text carries the colours it was pushed in and clears the rest of the row after it.
    std::string wrapped = "\\A" + HexStr(GetTextAttr(), 1) + std::string(text) + "\\e";
    if (wrapped.size() > MaxTextLength) wrapped.resize(MaxTextLength);
    Hints.HintStack[Hints.HintDepth - 1] = wrapped.substr(0, HintSlotLength);
    GotoCell(1, ScreenRows);
    WriteMarkup(wrapped);

    RestoreTextState(own);
}

void PopHint() {
    if (Hints.HintDepth == 0) return;
    TextState& own = CurrentWindow->OwnState;
    SaveTextState(own);
    --Hints.HintDepth;
    FullScreenWindow();
    GotoCell(1, ScreenRows);

    if (Hints.HintDepth > 0) {
        WriteMarkup(Hints.HintStack[Hints.HintDepth - 1]);
    } else {
        platform::PutImage(CellLeft(1), CellTop(ScreenRows), Hints.SavedRow, platform::CopyPut);
        Hints.SavedRow = {};
    }

    RestoreTextState(own);
}

}  // namespace screen
