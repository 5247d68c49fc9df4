// The parts of the program kept in shared objects of their own, loaded only by the runs that
// need them: the window backend (its window and sound libraries) and the game server (its
// network code), so that a headless run carries neither.
#pragma once

#include <string>

namespace platform {

// The address of entry in the shared object named library, found beside the program or in the
// library directory of the installed tree (lib/.../rubavec/ as seen from the program's bin/);
// null, with each place's reason added to reasons, when it cannot be had. The object stays
// loaded for the rest of the run.
void* LoadModuleEntry(const std::string& library, const char* entry, std::string& reasons);

}  // namespace platform
