#include "platform/backend.h"

#include <utility>

namespace platform {

namespace {

// Time stands still and nothing is read; the display opens or not as asked.
class StillBackend final : public Backend {
  public:
    explicit StillBackend(bool opens) : Opens(opens) {}
    bool OpenDisplay(const Framebuffer&) override { return Opens; }
    void CloseDisplay() override {}
    void Present(const Framebuffer&) override {}
    void Wait(uint32_t, WaitKind) override {}
    void Pump() override {}
    void Speaker(uint16_t) override {}

  private:
    bool Opens;
};

// Before any backend is installed there is no display.
std::unique_ptr<Backend> Current = std::make_unique<StillBackend>(false);

}  // namespace

std::unique_ptr<Backend> MakeStillBackend(bool opensDisplay) {
    return std::make_unique<StillBackend>(opensDisplay);
}

void SetBackend(std::unique_ptr<Backend> backend) {
    Current = backend ? std::move(backend) : MakeStillBackend(false);
}

Backend& CurrentBackend() {
    return *Current;
}

}  // namespace platform
