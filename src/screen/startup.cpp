#include "screen/startup.h"

#include <string>

#include "interaction/dialogs.h"
#include "interaction/mouse.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "screen/cells.h"
#include "screen/font.h"
#include "screen/hints.h"
#include "screen/textdriver.h"
#include "screen/windows.h"

namespace screen {

using platform::operator""_k;

namespace {

constexpr size_t MaxPathLength = 255;

// Starts graphics, each try from the driver the caller asked for; while the kernel refuses,
// the user types another driver directory. End of input ends the program as Ctrl-Break does.
int16_t StartGraphics(int16_t driver, int16_t& mode, std::string path) {
    for (;;) {
        int16_t work = driver;
        platform::InitGraph(work, mode, path);
        const int16_t result = platform::GraphResult();
        if (result == platform::grOk) return work;

        WriteLine(std::string(" Chyba BGI: "_k) + std::to_string(result));
        Write(" Zadejte novou cestu nebo < Ctrl-Break > pro přerušení : "_k);
        if (!platform::ReadConsoleLine(path)) {
            WriteLine("");
            WriteLine(" Konec vstupu, program přerušen."_k);
            platform::Halt(platform::BreakExitCode);
        }
        if (path.size() > MaxPathLength) path.resize(MaxPathLength);
    }
}

}  // namespace

void InitScreen(int16_t& driver, int16_t& mode, std::string path) {
    // The font file's name and the kernel's driver files follow the directory directly.
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    LoadFont(path);
    driver = StartGraphics(driver, mode, path);

    Hints = HintState{};
    SetUpTextGrid();
    Cells.BackColour = 0;
    Cells.ForeColour = 7;
    Cells.CurrentItemAttr = 0x0F;
    Cells.TextCursorShown = false;
    Cells.TextCursorEnabled = true;
    GotoCell(1, 1);
    AttachScreenDriver();
    CreateRootWindow();
    Cells.EscPressed = false;
    interaction::InitDialogStyles();

    // Only the buttons and the motion are read; the pointer is never shown.
    interaction::MouseReset();
    interaction::SetMouseXRange(0, static_cast<uint16_t>(2 * platform::GetMaxX()));
    interaction::SetMouseYRange(0, static_cast<uint16_t>(platform::GetMaxY()));
    interaction::SetMousePos(0, 0);
}

void CloseScreen() {
    ReleaseWindows();
    ReleaseFont();
    DetachScreenDriver();
    platform::CloseGraph();
}

}  // namespace screen
