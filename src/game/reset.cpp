#include "game/reset.h"

#include <vector>

#include "game/board.h"
#include "game/die.h"
#include "game/ellipse.h"
#include "game/program.h"
#include "help/viewer.h"
#include "interaction/dialogs.h"
#include "interaction/keys.h"
#include "interaction/menus.h"
#include "interaction/mouse.h"
#include "platform/reset.h"
#include "screen/cells.h"
#include "screen/font.h"
#include "screen/hints.h"
#include "screen/textdriver.h"
#include "screen/windows.h"

namespace game {

// One line per module, a layer at a time; a module with new state adds its reset here (a
// module of the emulated PC adds it to ResetMachine).
void ResetAll() {
    Game = GameState{};
    Program = ProgramState{};
    PointBuffer = std::vector<platform::PointType>();  // released, not only emptied

    help::Help = help::HelpState{};

    interaction::Keys = interaction::KeyState{};
    interaction::LastSelection = 0;
    interaction::QuestionStyle = interaction::BoxStyle{};
    interaction::MessageStyle = interaction::BoxStyle{};
    interaction::ResetMouseRegisters();

    screen::DetachScreenDriver();
    screen::ReleaseWindows();
    screen::Cells = screen::CellState{};
    screen::Hints = screen::HintState{};
    screen::Font = screen::FontState{};

    platform::ResetMachine();
}

}  // namespace game
