#include "platform/headless/headless.h"

#include <iostream>
#include <memory>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/datadir.h"
#include "platform/graph.h"
#include "platform/keyscript.h"
#include "platform/options.h"
#include "platform/png.h"
#include "platform/reset.h"

namespace platform::headless {

HeadlessState Headless;

namespace {

constexpr uint32_t DryScriptLimitMs = 10'000;

// Writes --screenshot once per run, whichever comes first: the dry script or the shutdown.
void WriteScreenshot() {
    if (Headless.ScreenshotWritten || Settings.Screenshot.empty()) return;
    Headless.ScreenshotWritten = true;
    SaveScreenshot(Settings.Screenshot);
}

void EndDryScript() {
    WriteScreenshot();
    std::cerr << "key script ended\n";
    Halt(ScriptEndExitCode);
}

class HeadlessBackend final : public Backend {
  public:
    bool OpenDisplay(const Framebuffer&) override {
        // With FailOpens at 2, the first two calls fail and the third opens.
        if (Headless.FailOpens > 0) {
            --Headless.FailOpens;
            return false;
        }
        Headless.DisplayOpen = true;
        return true;
    }

    void CloseDisplay() override { Headless.DisplayOpen = false; }
    void Present(const Framebuffer&) override { ++Headless.Presents; }

    // Time passes at once. Polling with nothing left in the script counts towards its end; a
    // timed pause shows that the program is still doing something by itself.
    void Wait(uint32_t ms, WaitKind kind) override {
        Headless.Now += ms;
        if (kind == WaitKind::Pause) {
            Headless.IdlePolling = 0;
            return;
        }
        if (!KeyScriptDry()) return;
        Headless.IdlePolling += ms;
        if (Headless.IdlePolling < DryScriptLimitMs) return;
        // Cleared before the call, so a replaced handler that returns is called again only after
        // another 10,000 ms of polling.
        Headless.IdlePolling = 0;
        if (OnScriptEnd) OnScriptEnd();
    }

    void Pump() override { PumpKeyScript(Headless.Now); }
    void Speaker(uint16_t hz) override {
        if (Headless.LogTones) Headless.ToneLog.push_back({Headless.Now, hz});
    }
    void Shutdown() override { WriteScreenshot(); }
};

}  // namespace

std::function<void()> OnScriptEnd = EndDryScript;

void UseHeadless() {
    ResetMachine();
    SetBackend(std::make_unique<HeadlessBackend>());
}

void ResetHeadless() {
    Headless = HeadlessState{};
    // A handler put in by a test would otherwise outlive the reset, as it is not part of
    // HeadlessState.
    OnScriptEnd = EndDryScript;
}

bool LoadKeyScript(std::string_view script, std::string& error) {
    return QueueKeyScript(script, error);
}

bool ScriptDry() {
    return KeyScriptDry();
}

}  // namespace platform::headless
