// Program entry: the emulated PC is set up from the command line, then the game runs on it.
#include <iostream>
#include <string>

#include "game/program.h"
#include "platform/console.h"
#include "platform/datadir.h"
#include "platform/graph.h"
#include "platform/headless/headless.h"
#include "platform/keyscript.h"
#include "platform/messages.h"
#include "platform/options.h"
#include "platform/random.h"
#include "platform/record.h"
#include "platform/signals.h"
#ifdef RUBAVEC_HAVE_SDL
#include "platform/window.h"
#endif
#ifdef RUBAVEC_HAVE_WEB
#include "platform/web/web.h"
#endif
#ifdef RUBAVEC_HAVE_NET
#include "platform/netmodule.h"
#endif

int main(int argc, char** argv) {
    if (const auto code = platform::ParseOptions(argc, argv)) return *code;
    const platform::Options options = platform::Settings;
#ifdef RUBAVEC_HAVE_NET
    if (options.Serve) return platform::ServeFromModule();
#endif
    // One file named for two of the files would be spoilt by one of them.
    const std::string twice = platform::FileNamedTwice(options);
    if (!twice.empty()) {
        std::cerr << "rubavec: " << twice << "\n";
        return 2;
    }
    const platform::Adapter* adapter = platform::FindAdapter(options.Adapter);
    if (!adapter) {
        std::cerr << "rubavec: unknown adapter " << options.Adapter << "\n";
        return 2;
    }

#if defined(RUBAVEC_HAVE_SDL) || defined(RUBAVEC_HAVE_WEB)
    const bool headless = options.Headless;
#else
    const bool headless = true;
#endif
    if (options.Room) {
#ifdef RUBAVEC_HAVE_NET
        if (!platform::UseRoomFromModule()) return 1;
#endif
    } else if (headless) {
        platform::headless::UseHeadless();
    } else {
#ifdef RUBAVEC_HAVE_SDL
        platform::UseWindow();
#endif
#ifdef RUBAVEC_HAVE_WEB
        platform::UseWeb();
#endif
    }
    // Ctrl+C, SIGTERM and SIGHUP end the run at its next poll, as the program ends by itself.
    platform::CatchEndSignals();
    // The headless backend starts on an emulated PC at power-on: the options are set after it.
    platform::Settings = options;
    platform::SetDetectedAdapter(adapter->Driver);
    platform::SetMonoColour(options.Mono);
    platform::SetFixedSeed(options.Seed);
    // A key script types into the window as it does headless.
    std::string error;
    if (!options.Keys.empty() && !platform::QueueKeyScriptFile(options.Keys, error)) {
        std::cerr << "rubavec: " << error << "\n";
        return 2;
    }
    if (!options.RecordKeys.empty() && !platform::OpenKeyRecord(options.RecordKeys, error)) {
        std::cerr << "rubavec: " << error << "\n";
        return 2;
    }
    if (!options.Screenshot.empty() && !platform::CanWriteLater(options.Screenshot, error)) {
        std::cerr << "rubavec: cannot write the screenshot '" << platform::Shown(options.Screenshot)
                  << "': " << error << "\n";
        return 2;
    }
    // A record that cannot be written ends the run before the game starts (OpenRecord has said
    // why), rather than playing a game whose record is lost.
    if (!options.Record.empty() && !platform::OpenRecord(options.Record)) return 2;
    // An installed copy started elsewhere runs in its data directory, as the original ran in
    // the directory of its files; without them there the start-up reports what is missing.
    platform::EnterDataDirectory({"RUBAVEC.HLP", "FONTCS.EGA"});
    platform::InitConsole();
    game::RunProgram();
}
