// Runs the real game binary headless from a key script in a scratch folder, and compares what
// it left on the screen with golden pictures.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace scenario {

struct Run {
    int ExitCode = -1;
    std::string Output;                // standard output, as the terminal shows it (UTF-8)
    std::string Errors;                // standard error
    std::filesystem::path Screenshot;  // the screen at the end, if one was written
    std::filesystem::path Record;      // the game record
};

struct Game {
    std::string Keys;                  // key script text
    std::vector<std::string> Options;  // further options (--adapter=ega, --seed=1, ...)
    bool WithHelpFile = true;          // copy RUBAVEC.HLP into the scratch folder
    bool WithFont = true;              // copy FONTCS.EGA
    std::vector<std::string> Folders;  // made in the scratch folder first (named as a file, say)
    std::string Input;                 // standard input
    std::filesystem::path Binary;      // the program to run; empty: the build's own
    bool Headless = true;              // run with --headless
};

// Runs the game to its end (killed after a generous time limit) in a fresh scratch folder.
Run Play(const Game& game);

// Compares a screenshot with tests/golden/NAME.png (see support/golden.h); "" when they match.
std::string CompareWithGolden(const std::filesystem::path& screenshot, const std::string& name);

// The bytes of a file; "" when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// The lines of a file.
std::vector<std::string> ReadLines(const std::filesystem::path& path);

}  // namespace scenario
