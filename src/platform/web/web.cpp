#include "platform/web/web.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/keyscript.h"
#include "platform/mouse.h"
#include "platform/options.h"
#include "platform/pacer.h"
#include "platform/pckeys.h"
#include "platform/png.h"
#include "platform/shown.h"

// The page's script (page.js) defines the Rubavec object these call.
EM_JS(void, WebOpenDisplay, (int width, int height), { Rubavec.openDisplay(width, height); });
EM_JS(void, WebDrawRect, (const uint32_t* pixels, int left, int top, int width, int rows), {
    Rubavec.drawRect(HEAPU8.subarray(pixels, pixels + width * rows * 4), left, top, width, rows);
});
EM_JS(void, WebSpeaker, (int hz, double emulatedMs), { Rubavec.speaker(hz, emulatedMs); });
// The program is ending: its exit follows.
EM_JS(void, WebShutdown, (), { Rubavec.shutdown(); });
// Sleeps ms milliseconds in the browser; with untilInput, input wakes it early.
EM_JS(void, WebSleep, (int ms, int untilInput),
      { Asyncify.handleSleep(function(wakeUp) { Rubavec.sleep(ms, untilInput, wakeUp); }); });

namespace platform {

namespace {

double LastInput = 0;  // when the page last gave input

RealTime RealMs(double ms) {
    return RealTime(static_cast<int64_t>(ms * 1000));
}

// A page with nothing shown and no input for a second sleeps its polls a second at a time:
// at four refreshes, the page idle at the main menu took 1.2% of a core in all of the
// browser's processes, at a second 0.4%. Input ends the sleep at once.
constexpr RealTime PageIdlePollBatch = std::chrono::seconds(1);

// However busy the program, the page gets a turn this often, so the tab stays responsive.
constexpr double LongestTurnMs = 100;

// A key script replays at once, as headless: the program's waits pass without sleeping (the
// emulated clock still counts them, so the script plays the same game), and the page gets its
// turn after this much of the program's work, so the tab stays responsive and the canvas
// shows the replay as it goes. Once the script is used up, the waits take their real time
// again.
constexpr double ReplayTurnMs = 12;
// A replay reads the clock only once in this many of the program's waits and polls: each
// reading is a call out to the browser, and reading it at every one (2.8 million in five
// demo games) took most of such a replay's time.
constexpr unsigned ReplayStepsPerClock = 256;
// Between its turns a replay draws the canvas this often only: each drawing is a frame of the
// browser's whole pipeline, and drawing at every turn took most of a replay's time.
constexpr double ReplayDrawMs = 100;

class WebBackend final : public Backend, private RealClock {
  public:
    WebBackend()
        : started_(emscripten_get_now()),
          lastTurn_(started_),
          scripted_(!Settings.Keys.empty()),
          pacer_(RealMs(started_), PageIdlePollBatch) {}

    bool OpenDisplay(const Framebuffer& framebuffer) override {
        WebOpenDisplay(framebuffer.Width, framebuffer.Height);
        shown_ = {};  // the canvas starts black: the first present draws all of it
        unshown_ = {};
        frame_ = &framebuffer;
        return true;
    }
    void CloseDisplay() override {}
    void Present(const Framebuffer& framebuffer) override;
    void Draw();
    void Wait(uint32_t ms, WaitKind kind) override;
    void Pump() override;
    // Tones are timed by the emulated PC's clock, so they last what the program asked.
    void Speaker(uint16_t hz) override {
        sounding_ = hz != 0;
        WebSpeaker(hz, Milliseconds());
    }
    void Shutdown() override;

  private:
    RealTime Now() override { return RealMs(emscripten_get_now()); }
    void SleepUntil(RealTime until, bool untilInput) override {
        Sleep((until - Now()).count() / 1000.0, untilInput);
    }
    void Sleep(double ms, bool untilInput);
    bool Replaying();
    void ReplayStep();

    double started_;
    double lastTurn_;
    bool scripted_;
    unsigned replaySteps_ = 0;
    double replayDrawn_ = 0;  // when a replay last drew the canvas
    Pacer pacer_;
    bool sounding_ = false;
    uint32_t colours_[256] = {};  // the canvas's RGBA of every pixel value
    int coloursPlanes_ = -1;      // the frame's planes they are for
    std::vector<uint32_t> rgba_;
    ShownFrame shown_;  // the frame as the canvas last showed it
    // What the kernel changed since the canvas was last drawn, and in which frame.
    PixelRect unshown_;
    const Framebuffer* frame_ = nullptr;
    bool screenshotWritten_ = false;
};

// A present only notes what changed: the canvas is drawn when the page next gets its turn, so
// it is drawn at most once between two of the browser's frames however often the program
// presents (a replay presents hundreds of frames a turn).
void WebBackend::Present(const Framebuffer& framebuffer) {
    const PixelRect changed = ChangedArea(framebuffer);
    if (changed.X1 > changed.X2 || changed.Y1 > changed.Y2) return;
    frame_ = &framebuffer;
    if (unshown_.X1 > unshown_.X2) {
        unshown_ = changed;
    } else {
        unshown_ = {std::min(unshown_.X1, changed.X1), std::min(unshown_.Y1, changed.Y1),
                    std::max(unshown_.X2, changed.X2), std::max(unshown_.Y2, changed.Y2)};
    }
}

// Draws on the canvas, as RGBA pixels, the parts of what the kernel changed since the canvas
// was last drawn that differ from what it shows.
void WebBackend::Draw() {
    if (!frame_ || unshown_.X1 > unshown_.X2) return;
    const Framebuffer& framebuffer = *frame_;
    const Bands bands = ChangedBands(framebuffer, shown_, unshown_);
    unshown_ = {};
    if (bands.Count == 0) return;
    if (coloursPlanes_ != framebuffer.Planes) {
        PixelColours(framebuffer.Planes, colours_, [](Rgb c) {
            return 0xFF000000u | static_cast<uint32_t>(c.B) << 16 |
                   static_cast<uint32_t>(c.G) << 8 | c.R;
        });
        coloursPlanes_ = framebuffer.Planes;
    }
    for (int b = 0; b < bands.Count; ++b) {
        const PixelRect& band = bands.Rects[b];
        BandColours(framebuffer, colours_, band, rgba_);
        WebDrawRect(rgba_.data(), band.X1, band.Y1, band.X2 - band.X1 + 1, band.Y2 - band.Y1 + 1);
    }
    pacer_.Active(Now());
}

bool WebBackend::Replaying() {
    if (scripted_ && KeyScriptDry()) scripted_ = false;
    return scripted_;
}

void WebBackend::Sleep(double ms, bool untilInput) {
    Draw();
    WebSleep(static_cast<int>(std::max(0.0, ms)), untilInput ? 1 : 0);
    lastTurn_ = emscripten_get_now();
}

// One wait or poll of a replay: the page gets its turn once the program has worked long enough.
void WebBackend::ReplayStep() {
    if (++replaySteps_ % ReplayStepsPerClock != 0) return;
    const double now = emscripten_get_now();
    if (now - lastTurn_ < ReplayTurnMs) return;
    if (now - replayDrawn_ >= ReplayDrawMs) {
        replayDrawn_ = now;
        Draw();
    }
    WebSleep(0, 0);
    lastTurn_ = emscripten_get_now();
}

void WebBackend::Wait(uint32_t ms, WaitKind kind) {
    if (Replaying()) {
        ReplayStep();
        return;
    }
    const double now = emscripten_get_now();
    pacer_.Active(RealMs(LastInput));
    if (!pacer_.Wait(*this, ms, kind, sounding_) && now - lastTurn_ >= LongestTurnMs)
        Sleep(0, false);
}

void WebBackend::Pump() {
    FeedDrag();
    PumpKeyScript(Milliseconds());
    if (Replaying())
        ReplayStep();
    else if (emscripten_get_now() - lastTurn_ >= LongestTurnMs)
        Sleep(0, false);
}

void WebBackend::Shutdown() {
    Draw();
    WebSpeaker(0, Milliseconds());
    WebShutdown();
    if (!Settings.Screenshot.empty() && !screenshotWritten_) {
        screenshotWritten_ = true;
        SavePng(Display, Settings.Screenshot);
    }
}

}  // namespace

void UseWeb() {
    // The browser's files start with a mask of 0777, which made the files the program writes
    // (the record) unreadable to the page; a user's files are readable by the user.
    umask(022);
    SetBackend(std::make_unique<WebBackend>());
}

void DrawCanvas() {
    if (auto* web = dynamic_cast<WebBackend*>(&CurrentBackend())) web->Draw();
}

}  // namespace platform

namespace {
int LastKey = -1;  // the last key press the page gave, for tests: character << 8 | scan code
}

// Input from the page's event handlers; they run between the program's turns.
extern "C" {

// A key press: its KeyboardEvent.code, the character its key names (0 for none) and the
// modifier bits (1 Shift, 2 Ctrl, 4 left Alt, 8 AltGr, 16 NumLock, 32 CapsLock).
EMSCRIPTEN_KEEPALIVE void rubavec_key(const char* code, int character, int modifiers) {
    using namespace platform;
    LastInput = emscripten_get_now();
    KeyMods mods = {(modifiers & 1) != 0, (modifiers & 2) != 0,  (modifiers & 4) != 0,
                    (modifiers & 8) != 0, (modifiers & 16) != 0, (modifiers & 32) != 0};
    PcKey key = KeyFromCode(code);
    AliasBackKey(key, mods);
    if (const auto stroke = TypedKey(key, mods, static_cast<char32_t>(character))) {
        LiveKey(stroke->Char, stroke->Scan);
        LastKey = stroke->Char << 8 | stroke->Scan;
    }
}

EMSCRIPTEN_KEEPALIVE int rubavec_last_key() {
    return LastKey;
}

EMSCRIPTEN_KEEPALIVE void rubavec_motion(int dx, int dy) {
    platform::LastInput = emscripten_get_now();
    platform::LiveMotion(dx, dy);
}

// A drag on the touch screen: mickeys given to the mouse a step per read (see FeedDrag).
EMSCRIPTEN_KEEPALIVE void rubavec_drag(int dx, int dy) {
    platform::LastInput = emscripten_get_now();
    platform::LiveDrag(dx, dy);
}

EMSCRIPTEN_KEEPALIVE void rubavec_buttons(int buttons) {
    platform::LastInput = emscripten_get_now();
    platform::LiveButtons(static_cast<uint16_t>(buttons & 7));
}

}  // extern "C"
