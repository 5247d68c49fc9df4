// The program's spine: start-up checks, the title screen with the main menu, the sound switch
// and the quit question.
#pragma once

#include <cstdint>
#include <string_view>

namespace game {

struct ProgramState {
    uint16_t HelpTopic = 1;         // the help context: F1 opens this topic
    bool IntroHelpPending = false;  // the first main menu opens the contents page by itself
};
extern ProgramState Program;

// True when the named file can be opened for reading; leaves no I/O error pending.
bool FileExists(std::string_view name);
// Checks the help file and starts the screen; ends the program when the help file is missing
// or the adapter is not supported.
void StartUp();
void SetUpHelp();
// Title screen and main menu; returns with GameMode set to the chosen game mode.
void MainMenu();
// Ends the program on yes; returns otherwise.
void ConfirmQuit();
// Start-up, then menu, new game and game for ever.
[[noreturn]] void RunProgram();

}  // namespace game
