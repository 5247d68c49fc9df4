#include "platform/console.h"

#include <signal.h>
#include <unistd.h>

#include <deque>
#include <iostream>
#include <optional>
#include <streambuf>

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/signals.h"

namespace platform {

ConsoleCapture Captured;

namespace {

// Standard output as the text console: Kamenický bytes in, UTF-8 out to the real stdout.
class ConsoleBuffer final : public std::streambuf {
  public:
    // Writes through to out from now on, with no line end pending.
    void Attach(std::streambuf* out) {
        Out = out;
        PendingCr = false;
    }
    std::streambuf* Output() const { return Out; }

  protected:
    int_type overflow(int_type ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
        const char byte = traits_type::to_char_type(ch);
        return xsputn(&byte, 1) == 1 ? ch : traits_type::eof();
    }

    // A DOS line end (CR LF) reaches the terminal as its own line end (LF); a CR at the end of
    // a write waits to see what follows it.
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        const std::string_view bytes(text, static_cast<size_t>(count));
        if (Captured.Enabled) Captured.Text += bytes;
        std::string lines;
        for (const char ch : bytes) {
            if (PendingCr && ch != '\n') lines += '\r';
            PendingCr = ch == '\r';
            if (!PendingCr) lines += ch;
        }
        const std::string utf8 = ToUtf8(lines);
        const auto size = static_cast<std::streamsize>(utf8.size());
        return Out->sputn(utf8.data(), size) == size ? count : 0;
    }

    int sync() override { return Out->pubsync(); }

  private:
    std::streambuf* Out = nullptr;
    bool PendingCr = false;
};

// Never destroyed: std::cout is still flushed through it after static destruction.
ConsoleBuffer& Console() {
    static ConsoleBuffer* const console = new ConsoleBuffer;
    return *console;
}
std::optional<std::deque<std::string>> ScriptedLines;

// Ctrl-Break (Ctrl+C) while the console waits for a line ends the program, as DOS did; so do
// the other signals that end it (no display is open at the prompt).
void BreakWhileReading(int signal) {
    _exit(SignalExitCode(signal));
}

// A line of the prompt holds at most 255 characters, as the original's string did, and the rest
// of a longer line is skipped. A line with no end after MaxLineBytes is taken as the end of
// input: no person types it, and /dev/zero would otherwise be read for ever.
constexpr size_t MaxLineCharacters = 255;
constexpr size_t MaxLineBytes = 4096;

bool ReadBoundedLine(std::string& typed) {
    typed.clear();
    size_t count = 0;
    for (int ch = std::cin.get(); ch != std::char_traits<char>::eof(); ch = std::cin.get()) {
        if (ch == '\n') return true;
        if (++count > MaxLineBytes) return false;
        // As many bytes as 255 characters of UTF-8 take at most; the characters are cut below.
        if (typed.size() < 4 * MaxLineCharacters) typed += static_cast<char>(ch);
    }
    return count > 0;  // a last line without its line end
}

bool ReadStdinLine(std::string& typed) {
    constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction breakAction {
    }, previous[3]{};
    breakAction.sa_handler = BreakWhileReading;
    sigemptyset(&breakAction.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(Signals[i], &breakAction, &previous[i]);
    const bool read = ReadBoundedLine(typed);
    for (int i = 0; i < 3; ++i) sigaction(Signals[i], &previous[i], nullptr);
    return read;
}

void StripLineEnd(std::string& line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
}

}  // namespace

void InitConsole() {
    if (std::cout.rdbuf() == &Console()) return;
    Console().Attach(std::cout.rdbuf());
    std::cout.rdbuf(&Console());
}

void ResetConsole() {
    if (std::cout.rdbuf() == &Console()) {
        std::cout.flush();
        std::cout.rdbuf(Console().Output());
        Console().Attach(nullptr);
    }
    Captured = ConsoleCapture{};
    ReadConsoleFromStdin();
}

bool ReadConsoleLine(std::string& line) {
    std::cout.flush();
    std::string typed;
    if (ScriptedLines) {
        if (ScriptedLines->empty()) return false;
        typed = std::move(ScriptedLines->front());
        ScriptedLines->pop_front();
    } else if (!ReadStdinLine(typed)) {
        return false;
    }
    StripLineEnd(typed);
    line = FromUtf8(typed);
    if (line.size() > MaxLineCharacters) line.resize(MaxLineCharacters);
    return true;
}

void SetConsoleInput(std::vector<std::string> lines) {
    ScriptedLines.emplace(std::make_move_iterator(lines.begin()),
                          std::make_move_iterator(lines.end()));
}

void ReadConsoleFromStdin() {
    ScriptedLines.reset();
}

}  // namespace platform
