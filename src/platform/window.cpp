/*
 * Fetches the window backend's entry from its shared object at run time and calls it; a null entry
 * leads to the still backend, with the reasons printed first.
 */
#include "platform/window.h"

#include <iostream>
#include <string>

#include "platform/backend.h"
#include "platform/modules.h"

namespace platform {

void UseWindow() {
    std::string reasons;
    if (auto* entry = reinterpret_cast<void (*)()>(
            LoadModuleEntry(WindowLibraryName, WindowEntryName, reasons))) {
        entry();
        return;
    }
    std::cerr << "rubavec: the window backend could not be loaded; --headless runs without it:"
              << reasons << "\n";
    SetBackend(MakeStillBackend(false));
}

}  // namespace platform
