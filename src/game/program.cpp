/*
 * Takes the program from its start-up checks into an endless round of main menu, new game and
 * game. Start-up refuses to go on without the help file or a supported adapter, then sets up the
 * help viewer. The menu keeps its state in Game and Program, which is how the chosen mode and the
 * sound switch reach the game code. The way out of the round here is the quit question, which
 * closes the screen and halts.
 */
#include "game/program.h"

#include <iostream>
#include <string>

#include "game/board.h"
#include "game/figures.h"
#include "game/gameloop.h"
#include "game/newgame.h"
#include "help/viewer.h"
#include "interaction/dialogs.h"
#include "interaction/keys.h"
#include "interaction/menus.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/graph.h"
#include "screen/cells.h"
#include "screen/font.h"
#include "screen/hints.h"
#include "screen/markup.h"
#include "screen/startup.h"
#include "screen/windows.h"

namespace game {

using platform::operator""_k;

ProgramState Program;

namespace {

constexpr std::string_view HelpFileName = "RUBAVEC.HLP";

// Menu items: 1..5 the game modes, 6 the sound switch, 7 quit.
constexpr uint16_t SoundItem = 6;
constexpr uint16_t QuitItem = 7;

bool SupportedAdapter(int16_t driver) {
    switch (driver) {
        case platform::MCGA:
        case platform::EGA:
        case platform::EGA64:
        case platform::EGAMono:
        case platform::HercMono:
        case platform::VGA:
            return true;
        default:
            return false;
    }
}

void DrawTitleScreen() {
    const std::string_view name = "\\c0101\\a0F Rubavec !"_k;
    std::string title(name);
    title += std::string(10, ' ');
    title += "\\a0d (C) 2026 autoři programu Rubavec"_k;
    screen::WriteMarkup(title);
    screen::HideTextCursor();
    screen::SetTextWindow(2, 2, screen::ScreenColumns - 1, screen::ScreenRows - 1);
    TitleFigure(100, 60, 4);
    TitleFigure(platform::GetMaxX() - 150, 60, 2);
}

// The order of the rows gives the item numbers, so it must agree with the game modes, SoundItem
// and QuitItem. The sixth row is left empty here and filled by ShowSoundItem.
void OpenMenuWindow() {
    screen::PushHint("\\a0d F1\\a07-Help\\a0d ↑↓→←\\a07-Přemístění \\a0dEnter\\a07-Volba"_k);
    screen::OpenWindow(27, 8, 55, 16, 2);
    screen::SetTextAttr(0x70);
    screen::SetItemAttr(0x70);
    screen::ClearWindow();
    screen::FrameWindow(0x70, 1);
    screen::WriteMarkup("\\s \\a74J\\a70eden hráč proti počítači \\n"_k);
    screen::WriteMarkup("\\s \\a74D\\a70va hráči                 \\n"_k);
    screen::WriteMarkup("\\s \\a74T\\a70ři hráči                 \\n"_k);
    screen::WriteMarkup("\\s Čtyři\\a74_\\a70hráči               \\n"_k);
    screen::WriteMarkup("\\s dem\\a74O\\a70                      \\n"_k);
    screen::WriteMarkup("\\s \\s\\n"_k);
    screen::WriteMarkup("\\s \\a74U\\a70končení                  \\s"_k);
}

void ShowSoundItem() {
    // The same bar colour as in MainMenu's call of MenuSelect; change the two together.
    const uint8_t bar = screen::XorColour(1, 14);
    interaction::RemoveBar(bar);
    if (Game.SoundEnabled)
        interaction::ReplaceItem(SoundItem, "\\s \\a74Z\\a70vuk              Zapnut  \\s"_k);
    else
        interaction::ReplaceItem(SoundItem, "\\s \\a74Z\\a70vuk              Vypnut  \\s"_k);
}

}  // namespace

bool FileExists(std::string_view name) {
    platform::DosFile file;
    platform::Assign(file, name);
    platform::Reset(file);
    // Reading IOResult also clears it, so the outcome of Reset is kept before Close. Closing a
    // file that did not open raises an error of its own, which the second call discards so that a
    // later check does not see it.
    const bool opened = platform::IOResult() == 0;
    platform::Close(file);
    platform::IOResult();
    return opened;
}

// The help file is checked before the graphics start, so its message goes to the plain text
// screen. A missing file ends with MissingDataExitCode, an unsupported adapter with 0.
void StartUp() {
    if (!FileExists(HelpFileName)) {
        std::cout << "Soubor RUBAVEC.HLP musí být na aktuálním direktoráři !"_k
                  << "\r\n"
                  << std::flush;
        platform::Halt(platform::MissingDataExitCode);
    }
    screen::FontSelector = 100;
    // Detect asks for the adapter to be found; InitScreen replaces it with the driver in use,
    // which is tested next, and sets the mode that MainMenu later switches to.
    Game.GraphDriver = platform::Detect;
    screen::InitScreen(Game.GraphDriver, Game.GraphMode, "");
    if (!SupportedAdapter(Game.GraphDriver)) {
        // The graphics screen is closed first so that the message appears in text mode.
        screen::CloseScreen();
        std::cout << "Na vašem grafickém adapteru nelze program spustit"_k
                  << "\r\n"
                  << std::flush;
        platform::Halt(0);
    }
    SetUpHelp();
    Game.GameMode = 1;
    Game.SoundEnabled = true;
}

void SetUpHelp() {
    help::Help.HelpStyle.FrameAttr = 15;
    help::Help.HelpStyle.TitleAttr = 15;
    help::Help.HelpStyle.TextAttr = 7;
    help::Help.HelpStyle.ItemAttr = 13;
    help::Help.HelpStyle.BarColour = 12;
    help::Help.HelpStyle.Hint =
        "\\a0d F1\\a07 - Obsah \\a0d  Alt F1 \\a07- Předchozí strana\\a0d ←→↓↑\\a07 - Kursor "
        "\\a0d<┘ \\a07- Jdi na  \\a0dEsc\\a07 - Konec"_k;
    help::Help.HelpAlertStyle.Hint = "\\a0d ESC\\a07-Přerušení "_k;
    help::SetHelpFile(HelpFileName);
    help::SetHelpContext(Program.HelpTopic);
    Program.HelpTopic = 1;
    // These are the keys the hint above names for the contents and the previous page, so a change
    // here needs a new hint text.
    help::SetIndexKey(interaction::ScanF1);
    help::SetBackKey(interaction::ScanAltF1);
}

void MainMenu() {
    platform::SetGraphMode(Game.GraphMode);
    screen::FullScreenWindow();
    screen::PopHint();
    screen::PushHint("\\a07 Čekejte prosím . . ."_k);
    DrawTitleScreen();
    OpenMenuWindow();

    // Starting from SoundItem makes the first pass write the sound row, which is still empty.
    uint16_t choice = SoundItem;
    do {
        if (choice == SoundItem) ShowSoundItem();
        if (Program.IntroHelpPending) {
            help::ShowHelp(1);
            Program.IntroHelpPending = false;
        }
        // The menu opens on the last selection, which GameMode holds even when it is no game mode.
        // Choosing item 6 with the sound on switches it off and repeats the loop, and the next
        // pass rewrites the row as "Vypnut". Only a choice of 1 to 5 leaves the loop.
        choice = Game.GameMode;
        interaction::MenuSelect(choice, screen::XorColour(1, 14), false, false, true);
        Game.GameMode = interaction::GetLastSelection();
        if (choice == QuitItem) ConfirmQuit();
        if (choice == SoundItem) Game.SoundEnabled = !Game.SoundEnabled;
    } while (choice == 0 || choice == SoundItem || choice == QuitItem);

    screen::CloseWindow();
    // Takes off the menu's hint only; the waiting hint pushed before it stays underneath.
    screen::PopHint();
}

void ConfirmQuit() {
    interaction::BoxStyle& style = interaction::QuestionStyle;
    if (TwoColourScreen()) {
        style.FrameAttr = 1;
        style.TextAttr = 1;
        style.ItemAttr = 1;
    }
    style.Title.clear();
    style.Hint = "\\a0d Esc\\a07-Přerušení"_k;
    // The answer is the position of the letter in "AN", so 1 is Ano; with any other result the
    // menu loop goes on.
    if (interaction::AskQuestion("Opravdu ukončit ? (\\sAno\\s/\\sNe\\s)"_k, "AN") == 1) {
        screen::CloseScreen();
        platform::Halt(0);
    }
}

void RunProgram() {
    interaction::InitKeys();
    // InitHelp has to run before StartUp, which ends by filling in the help styles, file and keys.
    help::InitHelp();
    StartUp();
    Program.IntroHelpPending = true;
    Game.GameAborted = false;
    for (;;) {
        MainMenu();
        NewGame();
        PlayGame();
    }
}

}  // namespace game
