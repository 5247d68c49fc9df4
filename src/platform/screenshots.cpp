// Screenshots of --screenshot and of a key script's shot: tokens.
#include <iostream>

#include "platform/datadir.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/png.h"

namespace platform {

namespace {

// Shows the name as the caller gave it, not the path UserPath made of it.
void Report(const std::string& name, const std::string& reason) {
    std::cerr << "rubavec: cannot write the screenshot '" << Shown(name) << "': " << reason << "\n";
    CountWriteFailure();
}

}  // namespace

void SaveScreenshot(const std::string& name) {
    if (Display.Pixels.empty()) return;
    std::string error;
    if (!SavePng(Display, UserPath(name), error)) Report(name, error);
}

// The refusal is checked before SaveScreenshot looks for a screen, so a forbidden name is reported
// and counted even while Display is empty.
void SaveScriptShot(const std::string& name) {
    const std::string path = UserPath(name);
    const std::string refusal = ScriptShotRefusal(path);
    // Passes name, not path, because SaveScreenshot applies UserPath itself.
    if (refusal.empty())
        SaveScreenshot(name);
    else
        Report(name, refusal);
}

}  // namespace platform
