// PNG snapshots of the framebuffer, written as indexed images in the display's palette.
#pragma once

#include <string>

#include "platform/graph.h"

namespace platform {

// Writes the picture beside the path and renames it over the path when complete (see
// WriteWholeFile); false with the reason in error, and whatever was at the path stays.
bool SavePng(const Framebuffer& framebuffer, const std::string& path, std::string& error);
inline bool SavePng(const Framebuffer& framebuffer, const std::string& path) {
    std::string error;
    return SavePng(framebuffer, path, error);
}
// Reads a PNG written by SavePng back into colour indices; false if it cannot.
bool LoadPng(const std::string& path, Framebuffer& framebuffer);

// The screen as the file --screenshot names (as the user gave it, see UserPath). A failure is
// said on standard error and counted in the exit code. Before graphics have started there is
// no screen, and nothing is written or said.
void SaveScreenshot(const std::string& name);
// The screen as the file a key script's shot: names: only inside the folder the program was
// started in or the one --shot-folder gives (or below them), and never over a file that is
// not a PNG picture. A refusal or a failure is said and counted as for --screenshot.
void SaveScriptShot(const std::string& name);
// Why a key script may not write the picture there; "" when it may.
std::string ScriptShotRefusal(const std::string& path);

}  // namespace platform
