// The game record of --record: one line per event, appended as it happens.
#pragma once

#include <string>
#include <string_view>

namespace platform {

void OpenRecord(const std::string& path);
// Appends one line (without its line end); does nothing when no record is open.
void RecordEvent(std::string_view line);

}  // namespace platform
