// The help viewer over help files of any content, driven by a few keys taken from the
// input: it never hangs or crashes, and once it is closed the screen is as it was.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "help/viewer.h"
#include "interaction/dialogs.h"
#include "interaction/keys.h"
#include "interaction/menus.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/keyscript.h"
#include "screen/font.h"
#include "screen/textdriver.h"
#include "screen/windows.h"

namespace {

namespace fs = std::filesystem;

void Check(bool ok) {
    if (!ok) std::abort();
}

// The keys a reader of help presses; the input's first bytes pick from them.
constexpr const char* Keys[] = {"Enter", "Esc",  "Tab",  "Up",  "Down", "Left",   "Right",
                                "PgUp",  "PgDn", "Home", "End", "F1",   "Alt+F1", "Shift+Tab"};
constexpr size_t KeyCount = sizeof(Keys) / sizeof(Keys[0]);
constexpr size_t MaxKeys = 6;

struct Setup {
    fs::path File;
    uint16_t Topic = 1;
    Setup() {
        File =
            fs::temp_directory_path() / ("rubavec_fuzz_help_" + std::to_string(getpid()) + ".HLP");
        platform::headless::UseHeadless();
        // When the keys are used up, Esc until everything is closed.
        platform::headless::OnScriptEnd = [] { platform::PushBiosKey(27, 1); };
        int16_t driver = platform::VGA, mode = 0;
        platform::InitGraph(driver, mode, "");
        screen::Font = screen::FontState{};
        screen::FontSelector = 100;
        Check(screen::ReadFont(RUBAVEC_SOURCE_DIR "/data\\") == 0);
        screen::SetUpTextGrid();
    }
    ~Setup() {
        std::error_code ignored;
        fs::remove(File, ignored);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    // Byte 0: how many keys; then one byte per key; the rest is the help file.
    const size_t keyCount = size == 0 ? 0 : std::min<size_t>(data[0] % (MaxKeys + 1), size - 1);
    std::string script;
    for (size_t i = 0; i < keyCount; ++i) script += std::string(Keys[data[1 + i] % KeyCount]) + " ";
    const size_t skip = size == 0 ? 0 : 1 + keyCount;
    {
        std::ofstream file(setup.File, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data + skip),
                   static_cast<std::streamsize>(size - skip));
    }

    platform::Keyboard = platform::KeyboardState{};
    platform::Script = platform::KeyScriptState{};
    screen::ResetScreenState();
    screen::AttachScreenDriver();
    interaction::InitKeys();
    interaction::InitDialogStyles();
    interaction::LastSelection = 0;
    help::InitHelp();
    help::SetHelpFile(setup.File.string());
    help::SetHelpContext(setup.Topic);
    help::SetIndexKey(59);
    help::SetBackKey(104);
    std::string error;
    Check(platform::headless::LoadKeyScript(script, error));

    const std::vector<uint8_t> before = platform::Display.Pixels;
    help::ShowHelp(1);
    Check(screen::CurrentWindow == screen::RootWindow &&
          screen::WindowStack.get() == screen::RootWindow);
    Check(platform::Display.Pixels == before);
    screen::DetachScreenDriver();
    screen::ReleaseWindows();
    return 0;
}
