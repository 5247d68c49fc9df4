// Program entry: the emulated PC is set up from the command line, then the game runs on it.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "game/program.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/options.h"
#include "platform/random.h"
#include "platform/record.h"
#ifdef RUBAVEC_HAVE_SDL
#include "platform/sdl/sdl.h"
#endif

namespace {

// Reads and queues the key script; false with a message on standard error when it cannot.
bool LoadKeys(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::cerr << "rubavec: cannot read the key script " << path << "\n";
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    if (!platform::headless::LoadKeyScript(text.str(), error)) {
        std::cerr << "rubavec: " << path << ": " << error << "\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto code = platform::ParseOptions(argc, argv)) return *code;
    const platform::Options& options = platform::Settings;

    const platform::Adapter* adapter = platform::FindAdapter(options.Adapter);
    if (!adapter) {
        std::cerr << "rubavec: unknown adapter " << options.Adapter << "\n";
        return 2;
    }
    platform::SetDetectedAdapter(adapter->Driver);
    platform::SetFixedSeed(options.Seed);

#ifdef RUBAVEC_HAVE_SDL
    const bool headless = options.Headless;
#else
    const bool headless = true;
#endif
    if (headless) {
        platform::headless::UseHeadless();
        if (!options.Keys.empty() && !LoadKeys(options.Keys)) return 2;
    } else {
#ifdef RUBAVEC_HAVE_SDL
        if (!options.Keys.empty()) {
            std::cerr << "rubavec: --keys needs --headless\n";
            return 2;
        }
        platform::UseSdl();
#endif
    }
    if (!options.Record.empty()) platform::OpenRecord(options.Record);
    platform::InitConsole();
    game::RunProgram();
}
