// The font loader with font files of any size and content: the table always has its full
// size, holds the file's bytes and is blank beyond a short file; every glyph then draws.
#include "screen/font.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "screen/textdriver.h"
#include "screen/windows.h"

namespace {

namespace fs = std::filesystem;

void Check(bool ok) {
    if (!ok) std::abort();
}

struct Setup {
    fs::path Directory;
    Setup() {
        Directory = fs::temp_directory_path() / ("rubavec_fuzz_font_" + std::to_string(getpid()));
        fs::create_directories(Directory);
        platform::headless::UseHeadless();
        int16_t driver = platform::VGA, mode = 0;
        platform::InitGraph(driver, mode, "");
    }
    ~Setup() {
        std::error_code ignored;
        fs::remove_all(Directory, ignored);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    {
        std::ofstream file(setup.Directory / "FONTCS.EGA", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    screen::Font = screen::FontState{};
    Check(screen::ReadFont(setup.Directory.string() + "\\") == 0);
    Check(screen::FontTable.size() == screen::FontBytes);
    for (size_t i = 0; i < screen::FontBytes; ++i)
        Check(screen::FontTable[i] == (i < size ? data[i] : 0));

    screen::SetUpTextGrid();
    screen::ResetScreenState();
    std::string all(256, '\0');
    for (int code = 0; code < 256; ++code) all[code] = static_cast<char>(code);
    screen::DrawGlyphs(all);
    screen::ReleaseWindows();
    screen::ReleaseFont();
    return 0;
}
