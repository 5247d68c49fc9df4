#include "platform/backend.h"

#include <utility>

namespace platform {

namespace {

// Used before any backend is installed: no display, time stands still, nothing to read.
class NoBackend final : public Backend {
public:
    bool OpenDisplay(const Framebuffer&) override { return false; }
    void CloseDisplay() override {}
    void Present(const Framebuffer&) override {}
    uint32_t Ticks() override { return 0; }
    void Wait(uint32_t, WaitKind) override {}
    void Pump() override {}
    void Speaker(uint16_t) override {}
};

std::unique_ptr<Backend> Current = std::make_unique<NoBackend>();

}  // namespace

void SetBackend(std::unique_ptr<Backend> backend) {
    Current = backend ? std::move(backend) : std::make_unique<NoBackend>();
}

Backend& CurrentBackend() { return *Current; }

}  // namespace platform
