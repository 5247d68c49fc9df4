#include "platform/reset.h"

#include <optional>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/datadir.h"
#include "platform/files.h"
#include "platform/graph.h"
#include "platform/graph_internal.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/keyscript.h"
#include "platform/mouse.h"
#include "platform/options.h"
#include "platform/random.h"
#include "platform/record.h"

namespace platform {

// One line per module; a module with new state adds its reset here.
void ResetMachine() {
    SetBackend(nullptr);
    Display = Framebuffer{};
    graph::Kernel = graph::KernelState{};
    SetMonoColour("white");
    Keyboard = KeyboardState{};
    Mouse = MouseState{};
    Script = KeyScriptState{};
    ResetPacing();
    headless::ResetHeadless();
    Settings = Options{};
    RandSeed = 0;
    SetFixedSeed(std::nullopt);
    SetNextSeed(std::nullopt);
    IOResult();  // reading the pending code clears it
    CloseRecord();
    CloseKeyRecord();
    ResetConsole();
    LeaveDataDirectory();
    WriteFailures = WriteFailureState{};
}

}  // namespace platform
