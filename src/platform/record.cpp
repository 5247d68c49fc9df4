#include "platform/record.h"

#include <iostream>

#include "platform/files.h"
#include "platform/messages.h"

namespace platform {

namespace {

OutputFile Record;

void SayFailure() {
    std::cerr << "rubavec: cannot write the game record '" << Shown(Record.Path)
              << "': " << Record.Error << "\n";
    CountWriteFailure();
}

}  // namespace

// The record is put in its place at once and grows there, so that it can be read while the game
// runs and is whole up to the moment the program ends, however it ends.
bool OpenRecord(const std::string& path) {
    CloseRecord();
    if (CreateOutput(Record, path) && PlaceOutput(Record)) return true;
    std::cerr << "rubavec: cannot write the game record '" << Shown(path) << "': " << Record.Error
              << "\n";
    CloseOutput(Record);
    Record = OutputFile{};
    return false;
}

// A failure that an earlier write has not shown already (closing a file on some file systems
// is where the data is found not to fit) is said here.
void CloseRecord() {
    const bool failedBefore = !Record.Error.empty();
    if (!CloseOutput(Record) && !failedBefore) SayFailure();
    Record = OutputFile{};
}

// Each line is written at once. On the first failure the game goes on without its record, the
// lines written before stay, and the exit code tells of the loss.
void RecordEvent(std::string_view line) {
    if (!IsOpen(Record) || !Record.Error.empty()) return;
    std::string text(line);
    text += '\n';
    if (!WriteOutput(Record, text)) SayFailure();
}

}  // namespace platform
