// Key recordings: what the program was handed, written as a key script that replays it.
#include <iostream>

#include "platform/keyscript.h"
#include "platform/messages.h"

namespace platform {

KeyRecordState KeyRecord;

namespace {

void SayFailure() {
    std::cerr << "rubavec: cannot write the key recording '" << Shown(KeyRecord.File.Path)
              << "': " << KeyRecord.File.Error << "\n";
    CountWriteFailure();
}

// Each line is written at once, so the recording is whole up to the moment the program ends,
// however it ends.
void WriteLine(const std::string& line) {
    if (!IsOpen(KeyRecord.File) || !KeyRecord.File.Error.empty()) return;
    if (!WriteOutput(KeyRecord.File, line + "\n")) SayFailure();
}

}  // namespace

// The recording is put in its place at once and grows there.
bool OpenKeyRecord(const std::string& path, std::string& error) {
    CloseKeyRecord();
    if (!CreateOutput(KeyRecord.File, path) || !PlaceOutput(KeyRecord.File)) {
        error = "cannot write the key recording '" + Shown(path) + "': " + KeyRecord.File.Error;
        CloseOutput(KeyRecord.File);
        KeyRecord = KeyRecordState{};
        return false;
    }
    WriteLine("# Keys recorded by rubavec; --keys replays them (on the same adapter).");
    return true;
}

void CloseKeyRecord() {
    const bool failedBefore = !KeyRecord.File.Error.empty();
    if (!CloseOutput(KeyRecord.File) && !failedBefore) SayFailure();
    KeyRecord = KeyRecordState{};
}

void RecordSeed(uint32_t seed) {
    WriteLine("seed:" + std::to_string(seed));
}

// The wait counts from the poll at which a replay reaches it, so the token comes at the same
// emulated millisecond, and therefore at the same poll, as it came here.
void RecordDelivered(const ScriptToken& token, uint64_t now) {
    KeyRecord.Delivered = true;
    if (!IsOpen(KeyRecord.File)) return;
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
