#include "platform/record.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

namespace platform {

namespace {
std::ofstream Record;
}

bool OpenRecord(const std::string& path) {
    CloseRecord();
    errno = 0;
    Record.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (Record) return true;
    std::cerr << "rubavec: cannot write the game record '" << path
              << "': " << (errno ? std::strerror(errno) : "unknown error") << "\n";
    Record.clear();
    return false;
}

void CloseRecord() {
    if (Record.is_open()) Record.close();
    Record.clear();
}

// Each line is flushed at once, so the record is complete up to the moment the program ends.
void RecordEvent(std::string_view line) {
    if (!Record.is_open()) return;
    Record << line << '\n';
    Record.flush();
}

}  // namespace platform
