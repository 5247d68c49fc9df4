// Key recordings: what the program was handed, written as a key script that replays it.
#include <cerrno>
#include <cstring>

#include "platform/keyscript.h"

namespace platform {

KeyRecordState KeyRecord;

namespace {

void WriteLine(const std::string& line) {
    if (!KeyRecord.File) return;
    std::fputs(line.c_str(), KeyRecord.File);
    std::fputc('\n', KeyRecord.File);
    // Complete up to the moment the program ends, however it ends.
    std::fflush(KeyRecord.File);
}

}  // namespace

bool OpenKeyRecord(const std::string& path, std::string& error) {
    CloseKeyRecord();
    errno = 0;
    KeyRecord.File = std::fopen(path.c_str(), "wb");
    if (!KeyRecord.File) {
        error = "cannot write the key recording '" + path +
                "': " + (errno ? std::strerror(errno) : "unknown error");
        return false;
    }
    WriteLine("# Keys recorded by rubavec; --keys replays them (on the same adapter).");
    return true;
}

void CloseKeyRecord() {
    if (KeyRecord.File) std::fclose(KeyRecord.File);
    KeyRecord = KeyRecordState{};
}

void RecordSeed(uint32_t seed) {
    WriteLine("seed:" + std::to_string(seed));
}

// The wait counts from the poll at which a replay reaches it, so the token comes at the same
// emulated millisecond, and therefore at the same poll, as it came here.
void RecordDelivered(const ScriptToken& token, uint64_t now) {
    KeyRecord.Delivered = true;
    if (!KeyRecord.File) return;
    const std::string text = TokenText(token);
    if (text.empty()) {
        WriteLine("# a key no token names: character " + std::to_string(token.Char) +
                  ", scan code " + std::to_string(token.Scan));
        return;
    }
    const uint64_t wait = now - KeyRecord.Reached;
    WriteLine(wait > 0 ? "wait:" + std::to_string(wait) + " " + text : text);
}

}  // namespace platform
