// Command lines of any content, as the page makes them from its address: the options are taken,
// or refused with exit code 2 and a message in which nothing of the input reaches the terminal
// as a control character, and which stays short however long the input.
#include "platform/options.h"

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/codepage.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// Valid UTF-8 with no control character but the line ends.
bool Printable(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0;
        if (!platform::DecodeUtf8(text, i, c)) return false;
        if (c != '\n' && (c < 0x20 || (c >= 0x7F && c <= 0x9F))) return false;
    }
    return true;
}

}  // namespace

// The arguments are the input's parts between NUL bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args = {"rubavec"};
    std::string arg;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] != 0) {
            arg += static_cast<char>(data[i]);
            continue;
        }
        args.push_back(arg);
        arg.clear();
    }
    if (!arg.empty()) args.push_back(arg);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::stringstream out, errors;
    std::streambuf* const keptOut = std::cout.rdbuf(out.rdbuf());
    std::streambuf* const keptErrors = std::cerr.rdbuf(errors.rdbuf());
    const auto code = platform::ParseOptions(static_cast<int>(args.size()), argv.data());
    std::cout.rdbuf(keptOut);
    std::cerr.rdbuf(keptErrors);

    Check(!code || *code == 0 || *code == 2);
    const std::string message = errors.str();
    Check((code && *code == 2) == !message.empty());
    Check(Printable(message) && message.size() < 2000);
    if (!code) {
        const platform::Options& s = platform::Settings;
        Check(s.Scale >= 0 && s.Scale <= 16);
        Check(s.Mono == "white" || s.Mono == "amber" || s.Mono == "green");
    }
    return 0;
}
