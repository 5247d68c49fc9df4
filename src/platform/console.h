// The text console before graphics start and after they end. The program writes Kamenický
// bytes to std::cout; the console shows them as UTF-8, and typed UTF-8 reaches it as Kamenický.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Installs the converting console on std::cout.
void InitConsole();
// Gives std::cout back the buffer it had before InitConsole, and the console its start state:
// no capture, lines read from standard input (part of ResetMachine).
void ResetConsole();

// Reads one line (without its line end) from the console; false at end of input. Ctrl-Break
// (Ctrl+C) while it waits ends the program with BreakExitCode.
bool ReadConsoleLine(std::string& line);

// Headless runs and tests: console lines (UTF-8, as typed) to read instead of standard input,
// and a copy of everything written to the console (as Kamenický bytes).
void SetConsoleInput(std::vector<std::string> lines);
void ReadConsoleFromStdin();  // back to standard input
struct ConsoleCapture {
    bool Enabled = false;
    std::string Text;
};
extern ConsoleCapture Captured;

}  // namespace platform
