// Plays many seeded demo games in one process, on every adapter the game runs on, and checks
// each of them: the board's invariants at every throw, the game record replayed against the
// rules, the board screen left clean, and no memory, window or key-help line left behind.
// Demo games by default; with --modes=all the game modes take turns, the computer's players
// and the humans', whose keys the soak types itself.
//   bench_soak [--games=N] [--seed=S] [--adapter=NAME] [--modes=all] [--data=DIR] [--self-test]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/gameloop.h"
#include "game/newgame.h"
#include "game/program.h"
#include "game/rules.h"
#include "game/tokens.h"
#include "help/viewer.h"
#include "interaction/keys.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/graph.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/random.h"
#include "platform/record.h"
#include "screen/cells.h"
#include "screen/font.h"
#include "screen/hints.h"
#include "screen/startup.h"
#include "screen/windows.h"
#include "support/rules_oracle.h"

// Every heap block the program holds, counted where operator new hands it out. The size asked
// for is kept in front of the block, so that the count does not depend on the allocator's
// rounding.
namespace {
uint64_t LiveBlocks = 0, LiveBytes = 0, PeakBytes = 0;
constexpr std::size_t SizeField = 16;  // keeps the block aligned as malloc aligns

void* Allocate(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + SizeField));
    if (block == nullptr) throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(block) = size;
    ++LiveBlocks;
    LiveBytes += size;
    if (LiveBytes > PeakBytes) PeakBytes = LiveBytes;
    return block + SizeField;
}

void Release(void* pointer) noexcept {
    if (pointer == nullptr) return;
    unsigned char* block = static_cast<unsigned char*>(pointer) - SizeField;
    --LiveBlocks;
    LiveBytes -= *reinterpret_cast<std::size_t*>(block);
    std::free(block);
}
}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return operator new(size, std::nothrow);
}
void operator delete(void* block) noexcept {
    Release(block);
}
void operator delete[](void* block) noexcept {
    Release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    Release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    Release(block);
}

namespace {

using platform::operator""_k;

// What the soak counts across all games.
struct Totals {
    uint64_t Games = 0, Aborted = 0, HelpOpened = 0, VirtualMs = 0;
    oracle::Counts Record;
};

// Called at every pause the computer makes after its throw and whenever a human is to throw:
// moments between two moves.
void CheckBoard(const char* when);
void PlayHuman(uint32_t now);
[[noreturn]] void Fail(const std::string& why);

// A headless screen whose clock runs at once. It hears every timed pause, so that the board is
// checked after each throw, while the move that follows has not begun.
class SoakBackend final : public platform::Backend {
  public:
    uint32_t Now = 0;
    uint64_t ThrowPauses = 0;

    bool OpenDisplay(const platform::Framebuffer&) override { return true; }
    void CloseDisplay() override {}
    void Present(const platform::Framebuffer&) override {}
    void Wait(uint32_t ms, platform::WaitKind kind) override {
        Now += ms;
        if (kind == platform::WaitKind::Pause && ms == ThrowPauseMs) {
            ++ThrowPauses;
            CheckBoard("after a throw");
        }
        if (kind == platform::WaitKind::Poll && platform::Keyboard.Buffer.empty()) PlayHuman(Now);
    }
    void Pump() override {}
    void Speaker(uint16_t) override {}

  private:
    static constexpr uint32_t ThrowPauseMs = 500;
};
SoakBackend* Backend = nullptr;

// The human players of modes 1 to 4: whenever the program waits for a key, the key-help line
// tells what it asks, and the keys a player would press are typed: Enter to stop the die or to
// acknowledge that no token can move, arrows to a legal token and Enter to pick it.
std::mt19937 HumanChoice;
uint32_t EscAt = 0;  // virtual time from which Esc is pressed until the game ends; 0: never
int HelpVisits = 0;  // times F1 may still be pressed in this game
uint8_t LastThrower = 0, LastDie = 0;  // from the record, read as it grows
std::ifstream RecordReader;

void ReadRecordSoFar() {
    RecordReader.clear();
    for (std::string line; std::getline(RecordReader, line);) {
        std::istringstream words(line);
        std::string verb;
        int player = 0, die = 0;
        if (words >> verb && verb == "throw" && words >> player >> die) {
            LastThrower = static_cast<uint8_t>(player);
            LastDie = static_cast<uint8_t>(die);
        }
    }
}

constexpr uint8_t ScanEnter = 0x1C, ScanEsc = 0x01, ScanPgDn = 0x51;

void PlayHuman(uint32_t now) {
    if (screen::Hints.HintDepth == 0) return;
    const std::string& hint = screen::Hints.HintStack[screen::Hints.HintDepth - 1];
    auto shows = [&hint](std::string_view text) { return hint.find(text) != std::string::npos; };
    // In the help viewer: a page further, now and then, and out again.
    if (shows("Obsah"_k)) {
        if (HumanChoice() % 3 == 0) {
            platform::PushBiosKey(0, ScanPgDn);
        } else {
            platform::PushBiosKey(27, ScanEsc);
        }
        return;
    }
    // F1 opens the help wherever the game reads keys: at a die, a human's or the computer's,
    // and at the token cursor.
    if (HelpVisits > 0 && HumanChoice() % 256 == 0 &&
        (shows("míchání"_k) || shows("Volba \\a0dEsc"_k) || shows("dema"_k) ||
         shows("Čekejte"_k))) {
        --HelpVisits;
        platform::PushBiosKey(0, interaction::ScanF1);
        return;
    }
    // Esc works at the die and the token cursor, a computer's die included; the notice that
    // no token can move waits for Enter alone.
    if (EscAt != 0 && now >= EscAt && !game::Game.GameAborted &&
        hint.find("Nelze"_k) == std::string::npos) {
        platform::PushBiosKey(27, ScanEsc);
        return;
    }
    if (hint.find("míchání"_k) != std::string::npos) {
        CheckBoard("before a human throw");
        platform::PushBiosKey(13, ScanEnter);
    } else if (hint.find("Nelze"_k) != std::string::npos) {
        platform::PushBiosKey(13, ScanEnter);
    } else if (hint.find("Volba \\a0dEsc"_k) != std::string::npos) {
        ReadRecordSoFar();
        game::GameState& g = game::Game;
        std::vector<uint8_t> legal;
        for (uint8_t t = 1; t <= 4; ++t)
            if (!game::CannotMove(LastThrower, t, LastDie)) legal.push_back(t);
        if (legal.empty()) Fail("the token cursor is shown, but no token can move");
        const game::Token& token = g.Tokens[LastThrower][legal[HumanChoice() % legal.size()]];
        int dx = (token.X - g.CursorX) / g.CellWidth, dy = (token.Y - g.CursorY) / g.CellHeight;
        for (size_t k = 0; k + 1 < platform::KeyBufferSize && (dx != 0 || dy != 0); ++k) {
            const bool across = dx != 0 && (dy == 0 || HumanChoice() % 2 == 0);
            if (across) {
                platform::PushBiosKey(0, dx > 0 ? interaction::ScanRight : interaction::ScanLeft);
                dx += dx > 0 ? -1 : 1;
            } else {
                platform::PushBiosKey(0, dy > 0 ? interaction::ScanDown : interaction::ScanUp);
                dy += dy > 0 ? -1 : 1;
            }
        }
        if (dx == 0 && dy == 0) platform::PushBiosKey(13, ScanEnter);
    }
}

// Where a failed check is reported: the adapter, the game's seed and its record so far.
std::string AdapterName;
uint32_t CurrentSeed = 0;
std::string RecordPath;

[[noreturn]] void Fail(const std::string& why) {
    std::cerr << "soak: FAILED on " << AdapterName << ", game seed " << CurrentSeed << ": " << why
              << "\n  record kept in " << RecordPath << "\n  repeat with --adapter=" << AdapterName
              << " --seed=" << CurrentSeed << " --games=1\n";
    std::_Exit(1);
}

std::string Where(int p, int t) {
    return "token " + std::to_string(t) + " of player " + std::to_string(p);
}

// The invariants between moves: one token per track square, home slots exclusive, start
// tokens on their own start cells, every token where its state says and drawn on a saved
// background of the size the set-up fixed, the players who do not take part untouched.
void CheckBoard(const char* when) {
    const game::GameState& g = game::Game;
    int onSquare[41] = {};
    for (int p = 1; p <= 4; ++p) {
        bool slotTaken[5] = {};
        for (int t = 1; t <= 4; ++t) {
            const game::Token& token = g.Tokens[p][t];
            const std::string at = Where(p, t) + " " + when;
            game::Point expected{};
            switch (token.State) {
                case game::AtStart:
                    expected = g.StartCells[p][t];
                    break;
                case game::OnTrack:
                    if (token.Number < 1 || token.Number > 40) Fail(at + ": square out of 1..40");
                    if (++onSquare[token.Number] > 1)
                        Fail(at + ": a second token on square " + std::to_string(token.Number));
                    expected = g.TrackSquares[token.Number];
                    break;
                case game::InHome:
                    if (token.Number < 1 || token.Number > 4) Fail(at + ": home slot out of 1..4");
                    if (slotTaken[token.Number]) Fail(at + ": a second token in its home slot");
                    slotTaken[token.Number] = true;
                    expected = g.HomeCells[p][token.Number];
                    break;
                default:
                    Fail(at + ": state '" + std::string(1, char(token.State)) + "'");
            }
            if (token.X != expected.X || token.Y != expected.Y)
                Fail(at + ": stands at " + std::to_string(token.X) + "," + std::to_string(token.Y) +
                     ", not on its place");
            if (!game::Participates(g.GameMode, static_cast<uint8_t>(p))) {
                if (token.State != game::AtStart || !token.Background.empty())
                    Fail(at + ": a player who does not take part was touched");
            } else if (token.Background.size() != g.TokenImageSize) {
                Fail(at + ": background of " + std::to_string(token.Background.size()) +
                     " bytes, not " + std::to_string(g.TokenImageSize));
            }
        }
    }
}

// Takes every token off the screen and returns the bare board, then draws them all again.
std::vector<uint8_t> BareBoard() {
    const uint16_t mode = game::Game.GameMode;
    for (uint8_t p = 4; p >= 1; --p)
        for (int t = 4; t >= 1 && game::Participates(mode, p); --t) {
            game::Token& token = game::Game.Tokens[p][t];
            game::EraseToken(token.X, token.Y, token.Background);
        }
    std::vector<uint8_t> bare = platform::Display.Pixels;
    for (uint8_t p = 1; p <= 4; ++p)
        for (int t = 1; t <= 4 && game::Participates(mode, p); ++t) {
            game::Token& token = game::Game.Tokens[p][t];
            game::DrawToken(token.X, token.Y, token.Background, game::PlayerColour[p]);
        }
    return bare;
}

std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            return std::to_string(i % platform::Display.Width) + "," +
                   std::to_string(i / platform::Display.Width);
    return "";
}

// The library started as the program's start-up starts it, on one adapter.
void StartScreen(int16_t driver, const std::string& dataDir) {
    auto backend = std::make_unique<SoakBackend>();
    Backend = backend.get();
    platform::SetBackend(std::move(backend));
    platform::Keyboard = platform::KeyboardState{};
    platform::Mouse = platform::MouseState{};
    platform::ResetPacing();
    platform::SetDetectedAdapter(driver);
    interaction::InitKeys();
    screen::Font = screen::FontState{};
    screen::FontSelector = 100;
    game::Game = game::GameState{};
    game::Game.GraphDriver = platform::Detect;
    help::InitHelp();
    screen::InitScreen(game::Game.GraphDriver, game::Game.GraphMode, dataDir);
    if (game::Game.GraphDriver != driver) Fail("the adapter did not start");
    screen::HideTextCursor();
    game::SetUpHelp();
    game::Game.SoundEnabled = true;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Memory {
    uint64_t Blocks = 0, Bytes = 0;
    bool operator==(const Memory&) const = default;
};
// The heap in use, less the kept key-help texts: each depth keeps the last text shown there,
// whose length depends on how the game ended.
Memory LiveMemory() {
    uint64_t hintBytes = 0;
    for (const std::string& text : screen::Hints.HintStack)
        if (text.capacity() > std::string().capacity()) hintBytes += text.capacity() + 1;
    return {LiveBlocks, LiveBytes - hintBytes};
}
std::string Describe(const Memory& m) {
    return std::to_string(m.Blocks) + " blocks, " + std::to_string(m.Bytes) + " bytes";
}

// One demo game as the main loop plays it: the menu leaves its waiting line pushed and the
// inner text window current, then the set-up and the game.
void PlayOneGame(uint16_t mode, uint32_t seed, uint32_t escAt, int helpVisits, bool first,
                 Memory& afterSetUp, Memory& afterGame, Totals& totals) {
    CurrentSeed = seed;
    Backend->Now = 0;
    platform::ResetPacing();
    platform::SetFixedSeed(seed);
    screen::FullScreenWindow();
    screen::PopHint();
    screen::PushHint("\\a07 Čekejte prosím . . ."_k);
    screen::SetTextWindow(2, 2, static_cast<uint8_t>(screen::ScreenColumns - 1),
                          static_cast<uint8_t>(screen::ScreenRows - 1));
    if (!platform::OpenRecord(RecordPath)) Fail("cannot write the record");
    RecordReader = std::ifstream(RecordPath);
    HumanChoice.seed(seed);
    EscAt = escAt;
    HelpVisits = helpVisits;

    game::Game.GameMode = mode;
    game::NewGame();
    CheckBoard("after the set-up");
    const std::vector<uint8_t> bareAtStart = BareBoard();
    // From the second game on the set-up must have released everything the game before held.
    const Memory setUp = LiveMemory();
    if (!first && !(setUp == afterSetUp))
        Fail("after the set-up " + Describe(setUp) + " are live, before " + Describe(afterSetUp));
    afterSetUp = setUp;

    const uint64_t pausesBefore = Backend->ThrowPauses;
    game::PlayGame();
    platform::CloseRecord();
    RecordReader.close();
    if (!game::Game.GameAborted) Fail("the game loop returned without its end flag");
    CheckBoard("at the end");

    // Windows and key-help lines opened during the game are all closed again.
    if (screen::WindowStack.get() != screen::RootWindow || screen::RootWindow == nullptr ||
        screen::RootWindow->Below != nullptr)
        Fail("a window is still open");
    if (screen::CurrentWindow != screen::RootWindow) Fail("the current window is not the root");
    if (screen::Hints.HintDepth != 1)
        Fail("key-help depth " + std::to_string(screen::Hints.HintDepth) + " instead of 1");
    if (game::Game.CursorVisible) Fail("the token cursor is still shown");

    // With the tokens taken off, the screen is the board as the set-up drew it: nothing the
    // game drew or saved and put back has left a trace.
    const std::vector<uint8_t> bareAtEnd = BareBoard();
    if (const std::string at = FirstDifference(bareAtStart, bareAtEnd); !at.empty())
        Fail("the board under the tokens changed during the game, first at " + at);

    oracle::Replayer replay;
    if (std::string why = replay.CheckGame(ReadFile(RecordPath), mode, seed, escAt == 0);
        !why.empty())
        Fail(why);
    for (int p = 1; p <= 4; ++p)
        for (int t = 1; t <= 4; ++t) {
            const oracle::Token& r = replay.Position.Tokens[p][t];
            const game::Token& token = game::Game.Tokens[p][t];
            if (r.State != token.State || (r.State != game::AtStart && r.Number != token.Number))
                Fail(Where(p, t) + " ends elsewhere than the record says");
        }
    if (Backend->ThrowPauses - pausesBefore != replay.Totals.ComputerThrows)
        Fail("the record holds " + std::to_string(replay.Totals.ComputerThrows) +
             " throws of the computer, it paused after " +
             std::to_string(Backend->ThrowPauses - pausesBefore));

    const Memory end = LiveMemory();
    if (!first && !(end == afterGame))
        Fail("after the game " + Describe(end) + " are live, after the one before " +
             Describe(afterGame));
    afterGame = end;

    ++totals.Games;
    totals.VirtualMs += Backend->Now;
    totals.Record.Throws += replay.Totals.Throws;
    totals.Record.Moves += replay.Totals.Moves;
    totals.Record.Passes += replay.Totals.Passes;
    totals.Record.Captures += replay.Totals.Captures;
    totals.Aborted += replay.Aborted ? 1 : 0;
    totals.HelpOpened += static_cast<uint64_t>(helpVisits - HelpVisits);
}

// The checker must itself catch faults: records with one fault each are refused.
int SelfTest() {
    struct Case {
        const char* Record;
        bool Sound;
        const char* What;
    };
    const Case cases[] = {
        {"game 5 7\nthrow 1 3\npass 1\nthrow 2 6\nmove 2 1 S 11\nthrow 2 2\nmove 2 1 11 13\n"
         "throw 3 1\npass 3\nthrow 4 5\npass 4\nthrow 1 2\npass 1\n",
         false, "record ends inside the game"},
        {"game 5 7\nthrow 1 3\nmove 1 1 S 1\n", false, "a move without a six"},
        {"game 5 7\nthrow 1 6\nmove 1 1 S 2\n", false, "entry on the wrong square"},
        {"game 5 7\nthrow 1 6\npass 1\n", false, "a pass with a legal move"},
        {"game 5 7\nthrow 2 6\n", false, "the wrong player throws"},
        {"game 5 7\nthrow 1 6\nmove 1 1 S 1\nthrow 2 1\n", false, "no throw again after a six"},
        {"game 5 8\nthrow 1 3\n", false, "another seed"},
        {"game 5 7\nthrow 1 7\n", false, "a die out of range"},
        {"game 5 7\nthrow 1 3\npass 1\nthrow 2 3\npass 2\nthrow 3 3\npass 3\nthrow 4 3\npass 4\n"
         "end aborted\n",
         false, "an aborted demo"},
        {"game 5 7\nthrow 1 3\npass 1\nthrow 2 3\npass 2\nthrow 3 3\npass 3\nthrow 4 3\npass 4\n"
         "end aborted\n",
         true, "an aborted game where that is allowed"},
        {"game 5 7\nthrow 1 6\nend aborted\n", false,
         "a computer's throw left unused, although ending is allowed"},
        {"game 5 7\nthrow 1 6\nmove 1 1 S 1\nthrow 1 6\nmove 1 2 S 1\nthrow 1 1\nmove 1 2 1 2\n",
         false, "a capture left out of the record"},
    };
    int failures = 0;
    for (const Case& c : cases) {
        game::Game = game::GameState{};
        oracle::Replayer replay;
        const bool aborted = std::string(c.What).find("allowed") != std::string::npos;
        const std::string why = replay.CheckGame(c.Record, 5, 7, !aborted);
        if (why.empty() != c.Sound) {
            std::cerr << "self-test: " << c.What << ": "
                      << (why.empty() ? "accepted" : "refused: " + why) << "\n";
            ++failures;
        }
    }
    // The computer prefers a capture: player 1 on 3 and player 2 on 5, a two for player 1's
    // token 2 on square 3 captures; moving token 1 from square 1 instead is refused.
    game::Game = game::GameState{};
    oracle::Replayer replay;
    const std::string skipped = replay.CheckGame(
        "game 5 7\nthrow 1 6\nmove 1 1 S 1\nthrow 1 2\nmove 1 1 1 3\nthrow 2 6\nmove 2 1 S 11\n"
        "throw 2 4\nmove 2 1 11 15\nthrow 3 1\npass 3\nthrow 4 1\npass 4\nthrow 1 6\n"
        "move 1 2 S 1\nthrow 1 2\nmove 1 2 1 3\n",
        5, 7, true);
    if (skipped.find("own token") == std::string::npos) {
        std::cerr << "self-test: landing on the own token was not refused: " << skipped << "\n";
        ++failures;
    }
    std::cout << "self-test: " << (failures == 0 ? "ok" : "FAILED") << "\n";
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t games = 10'000;
    uint32_t seed = 1;
    std::string only, dataDir = "data/";
    bool allModes = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--self-test") return SelfTest();
        if (arg.rfind("--games=", 0) == 0) {
            games = std::stoull(arg.substr(8));
        } else if (arg.rfind("--seed=", 0) == 0) {
            seed = static_cast<uint32_t>(std::stoul(arg.substr(7)));
        } else if (arg.rfind("--adapter=", 0) == 0) {
            only = arg.substr(10);
        } else if (arg == "--modes=all") {
            allModes = true;
        } else if (arg.rfind("--data=", 0) == 0) {
            dataDir = arg.substr(7);
        } else {
            std::cerr << "usage: bench_soak [--games=N] [--seed=S] [--adapter=NAME] [--modes=all]"
                         " [--data=DIR] [--self-test]\n";
            return 2;
        }
    }

    std::vector<const platform::Adapter*> adapters;
    for (const char* name : {"vga", "ega", "ega64", "egamono", "herc", "mcga"}) {
        if (!only.empty() && only != name) continue;
        adapters.push_back(platform::FindAdapter(std::string_view(name)));
    }
    if (adapters.empty() || adapters.front() == nullptr) {
        std::cerr << "soak: no such adapter '" << only << "'\n";
        return 2;
    }
    // The data files are read from the current directory, as the program reads them.
    std::error_code noFolder;
    std::filesystem::current_path(dataDir, noFolder);
    if (noFolder) {
        std::cerr << "soak: no data folder '" << dataDir << "'\n";
        return 2;
    }
    RecordPath = (std::filesystem::temp_directory_path() /
                  ("rubavec_soak_" + std::to_string(getpid()) + ".txt"))
                     .string();

    Totals totals;
    const auto started = std::chrono::steady_clock::now();
    uint64_t played = 0;
    for (size_t a = 0; a < adapters.size(); ++a) {
        // The games are shared out evenly, the first adapters taking one more where needed.
        const uint64_t share = games / adapters.size() + (a < games % adapters.size() ? 1 : 0);
        if (share == 0) continue;
        AdapterName = std::string(adapters[a]->Name);
        StartScreen(adapters[a]->Driver, "");
        // The first games may grow buffers that are kept and reused, such as the key-help
        // texts; from then on every game of a mode must end where its last one ended.
        Memory afterSetUp[6], afterGame[6];
        uint64_t playedOfMode[6] = {};
        for (uint64_t k = 0; k < share; ++k, ++played) {
            const auto mode = static_cast<uint16_t>(allModes ? played % 5 + 1 : 5);
            const bool warmUp = k < (allModes ? 10 : 2) || playedOfMode[mode]++ == 0;
            // Every seventh game of all modes is ended by Esc somewhere in its first minutes.
            const uint32_t gameSeed = seed + static_cast<uint32_t>(played);
            const uint32_t escAt = allModes && played % 7 == 3 ? 1 + gameSeed * 7919u % 150'000 : 0;
            // And in all modes the help is opened a few times during a game.
            PlayOneGame(mode, gameSeed, escAt, allModes ? 3 : 0, warmUp, afterSetUp[mode],
                        afterGame[mode], totals);
        }
        screen::CloseScreen();
        game::Game = game::GameState{};
        std::cout << AdapterName << ": " << share << " games sound\n" << std::flush;
    }
    std::remove(RecordPath.c_str());

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "soak: " << totals.Games << " games in " << seconds << " s, "
              << static_cast<double>(totals.Games) / seconds << " games/s; " << totals.Record.Throws
              << " throws, " << totals.Record.Moves << " moves, " << totals.Record.Captures
              << " captures, " << totals.Record.Passes << " passes, " << totals.Aborted
              << " games ended by Esc, help opened " << totals.HelpOpened << " times; "
              << static_cast<double>(totals.VirtualMs) / 3.6e6 << " h of play; heap peak "
              << PeakBytes / 1024 << " KiB, still live " << Describe(LiveMemory()) << "\n";
    return 0;
}
