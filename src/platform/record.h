// The game record of --record: one line per event, appended as it happens.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Starts a fresh record file; false (with a message on standard error) when it cannot be
// written, and the game then runs without a record.
bool OpenRecord(const std::string& path);
void CloseRecord();
// Appends one line (without its line end); does nothing when no record is open.
void RecordEvent(std::string_view line);

}  // namespace platform
