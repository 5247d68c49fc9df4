// The page's screenshots: in place of PNG files, a named copy of the canvas, kept only when a
// test has asked the page for them (a key script's shot:); the page itself writes nothing.
#include <emscripten.h>

#include "platform/backend.h"
#include "platform/png.h"
#include "platform/web/web.h"

EM_JS(void, WebCapture, (const char* name), { Rubavec.shot(UTF8ToString(name)); });

namespace platform {

// The frame is drawn on the canvas first, so the copy shows the screen at this moment.
bool SavePng(const Framebuffer& framebuffer, const std::string& path, std::string&) {
    CurrentBackend().Present(framebuffer);
    DrawCanvas();
    WebCapture(path.c_str());
    return true;
}

// The page writes no file, so a script may name any.
std::string ScriptShotRefusal(const std::string&) {
    return "";
}

bool LoadPng(const std::string&, Framebuffer&) {
    return false;
}

}  // namespace platform
