/*
 * Turns the command line into the global Settings, one argument at a time. ParseOptions resets
 * Settings, splits each argument at its first '=' and passes name and value to Apply, which stores
 * a good value or returns the message that Refuse prints. The first help, version or bad argument
 * ends the parse, with the options before it already stored. The seed is handed on only after the
 * whole line was accepted. FileNamedTwice is a separate check on the Options it is given;
 * ParseOptions does not call it.
 */
#include "platform/options.h"

#include <array>
#include <charconv>
#include <iostream>
#include <string_view>

#include "platform/files.h"
#include "platform/graph.h"
#include "platform/messages.h"
#include "platform/random.h"

#ifndef RUBAVEC_VERSION
#define RUBAVEC_VERSION "unknown"
#endif

namespace platform {

Options Settings;

namespace {

constexpr std::array<std::string_view, 3> MonoNames = {"white", "amber", "green"};
// The refusal text and the help spell this limit out as 16 and do not follow the constant.
constexpr int MaxScale = 16;

template <size_t N>
bool OneOf(const std::array<std::string_view, N>& names, std::string_view value) {
    for (std::string_view name : names)
        if (name == value) return true;
    return false;
}

// from_chars stops at the first character that is no digit, so the comparison with the end refuses
// "12x"; a value too large for Number comes back as an error. After a false return number may
// still have changed ("12x" leaves 12), so callers parse into a local first.
template <typename Number>
bool ParseNumber(std::string_view text, Number& number) {
    if (text.empty() || text.front() == '-' || text.front() == '+') return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc{} && end == text.data() + text.size();
}

// The 2 is the exit code that ParseOptions passes on to its caller.
int Refuse(const std::string& message) {
    std::cerr << "rubavec: " << message << "\nTry 'rubavec --help' for the options.\n";
    return 2;
}

// Applies one option; returns an error message, or an empty string when it was good.
std::string Apply(std::string_view name, std::optional<std::string_view> value) {
    const auto needsValue = [&](std::string_view what) -> std::string {
        return "option '--" + Shown(name) + "' needs " + std::string(what);
    };
    // Reads *value, so it may be called only once a missing value has been ruled out.
    const auto bad = [&](std::string_view what) {
        return "bad value '" + Shown(*value) + "' for '--" + Shown(name) +
               "': " + std::string(what);
    };
    // The value is optional here: --serve alone stores an empty string, which differs from the
    // nullopt of a run without the option. "--serve=" with nothing after it is refused.
    if (name == "serve") {
        if (value && value->empty()) return needsValue("an address and port");
        Settings.Serve = value ? std::string(*value) : std::string();
        return {};
    }
    const bool flag =
        name == "fullscreen" || name == "mute" || name == "headless" || name == "room";
    if (flag) {
        // Even "--mute=" is refused, since an empty value is still a value.
        if (value) return "option '--" + Shown(name) + "' takes no value";
        if (name == "fullscreen") Settings.Fullscreen = true;
        if (name == "mute") Settings.Mute = true;
        if (name == "headless") Settings.Headless = true;
        if (name == "room") Settings.Room = true;
        return {};
    }
    if (name == "adapter") {
        if (!value) return needsValue("an adapter name");
        if (FindAdapter(*value) == nullptr)
            return bad("one of vga, ega, ega64, egamono, herc, mcga, cga, ibm8514, att400, pc3270");
        Settings.Adapter = *value;
    } else if (name == "scale") {
        if (!value) return needsValue("a number or fit");
        int scale = 0;
        // Each good branch sets both fields, so the last --scale wins: fit followed by 3 leaves
        // Scale 3 and FitScale false.
        if (*value == "fit") {
            Settings.Scale = 0;
            Settings.FitScale = true;
        } else if (!ParseNumber(*value, scale) || scale < 1 || scale > MaxScale) {
            return bad("a whole number from 1 to 16, or fit");
        } else {
            Settings.Scale = scale;
            Settings.FitScale = false;
        }
    } else if (name == "mono") {
        if (!value) return needsValue("a colour");
        if (!OneOf(MonoNames, *value)) return bad("one of white, amber, green");
        Settings.Mono = *value;
    } else if (name == "seed") {
        if (!value) return needsValue("a number");
        // The type sets the range: 4294967296 does not fit 32 bits, and ParseNumber refuses it.
        uint32_t seed = 0;
        if (!ParseNumber(*value, seed)) return bad("a whole number from 0 to 4294967295");
        Settings.Seed = seed;
    } else if (name == "room-time" || name == "max-rooms") {
        if (!value) return needsValue("a number");
        // The limit for room-time is a year in seconds, 31536000, which fits an int.
        const int most = name == "room-time" ? 86400 * 365 : 1000;
        int number = 0;
        if (!ParseNumber(*value, number) || number < 1 || number > most)
            return bad("a whole number from 1 to " + std::to_string(most));
        (name == "room-time" ? Settings.RoomTime : Settings.MaxRooms) = number;
    } else if (name == "keys" || name == "screenshot" || name == "record" ||
               name == "record-keys" || name == "shot-folder") {
        // An empty name is refused because an empty string in Settings means that the option was
        // not given.
        if (!value || value->empty()) return needsValue("a file name");
        // RecordKeys is what remains when no other name matches, so a name added to the condition
        // above needs its own branch here or it lands in RecordKeys.
        std::string& target = name == "keys"          ? Settings.Keys
                              : name == "screenshot"  ? Settings.Screenshot
                              : name == "record"      ? Settings.Record
                              : name == "shot-folder" ? Settings.ShotFolder
                                                      : Settings.RecordKeys;
        target = *value;
    } else {
        return "unknown option '--" + Shown(name) + "'";
    }
    return {};
}

}  // namespace

// Compares each pair once, six pairs for four files. SameFile decides, not the spelling, so two
// different names can clash; the message then shows both, and one name when they are equal.
// ShotFolder is not compared, as it names a folder.
std::string FileNamedTwice(const Options& options) {
    const std::pair<const char*, const std::string*> files[] = {
        {"--keys", &options.Keys},
        {"--record", &options.Record},
        {"--record-keys", &options.RecordKeys},
        {"--screenshot", &options.Screenshot},
    };
    for (size_t i = 0; i < std::size(files); ++i) {
        for (size_t j = i + 1; j < std::size(files); ++j) {
            const std::string& a = *files[i].second;
            const std::string& b = *files[j].second;
            if (a.empty() || b.empty() || !SameFile(a, b)) continue;
            return std::string(files[i].first) + " and " + files[j].first + " name one file: '" +
                   Shown(a) + "'" + (a == b ? "" : " and '" + Shown(b) + "'");
        }
    }
    return "";
}

// Names, limits and defaults are plain text here, so a change to Apply, MaxScale or the start
// values in Options has to be repeated by hand.
std::string OptionsHelp() {
    return "Usage: rubavec [OPTION]...\n"
           "The board game on an emulated PC; these options set up the PC.\n"
           "\n"
           "  --adapter=NAME       graphics adapter: vga (default), ega, ega64, egamono, herc,\n"
           "                       mcga, cga, ibm8514, att400, pc3270\n"
           "  --scale=N            window size as a whole multiple (1 to 16)\n"
           "  --scale=fit          the window as large as the desktop allows, the picture\n"
           "                       filling it (sharp pixels, their edges smoothed)\n"
           "  --fullscreen         start in fullscreen\n"
           "  --mono=COLOUR        lit pixels on monochrome adapters: white, amber or green\n"
           "  --mute               the speaker stays silent\n"
           "  --headless           no window and no audio; virtual time\n"
           "  --keys=FILE          key script typed into the keyboard and mouse\n"
           "  --seed=N             seed every game's random numbers with N\n"
           "  --screenshot=FILE    write the screen as PNG when the program ends\n"
           "  --record=FILE        write the game record\n"
           "  --record-keys=FILE   write what is typed and clicked as a key script that\n"
           "                       --keys replays to the same game\n"
           "  --shot-folder=DIR    a key script's shot: pictures may also be written in DIR\n"
           "  --serve[=ADDR:PORT]  run the game server for playing together in browsers\n"
           "                       (default 127.0.0.1:8080)\n"
           "  --room-time=SECONDS  how long a server's room lives after the last player\n"
           "                       left (default 600)\n"
           "  --max-rooms=N        how many rooms a server hosts at once (default 50)\n"
           "  --room               run as one room of a game server (the server starts it)\n"
           "  --version            show the program's name and version\n"
           "  --help               show this help\n"
           "\n"
           "In the window Backspace is the help's back key, Alt+F1, which desktops often keep\n"
           "for themselves.\n";
}

std::optional<int> ParseOptions(int argc, char** argv) {
    // Starts from the defaults, so a second parse keeps nothing of the first.
    Settings = Options{};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << OptionsHelp();
            std::cout.flush();
            return 0;
        }
        if (arg == "--version") {
            std::cout << "rubavec " RUBAVEC_VERSION "\n";
            std::cout.flush();
            return 0;
        }
        // A bare "--" is refused as an unknown option and does not end the options. An argument
        // without a leading dash, the empty one included, is unexpected, as the program takes no
        // plain arguments.
        if (arg.size() <= 2 || arg.substr(0, 2) != "--") {
            if (arg.starts_with("-")) return Refuse("unknown option '" + Shown(arg) + "'");
            return Refuse("unexpected argument '" + Shown(arg) + "'");
        }
        const std::string_view body = arg.substr(2);
        // Only the first '=' splits, so "--keys=a=b" names the file "a=b". Without one, equals is
        // npos, value stays nullopt and substr(0, npos) below gives the whole body as the name.
        const size_t equals = body.find('=');
        std::optional<std::string_view> value;
        if (equals != std::string_view::npos) value = body.substr(equals + 1);
        const std::string error = Apply(body.substr(0, equals), value);
        if (!error.empty()) return Refuse(error);
    }
    // Called without --seed too, then with nullopt; the early returns above skip it.
    SetFixedSeed(Settings.Seed);
    return std::nullopt;
}

}  // namespace platform
