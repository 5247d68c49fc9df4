#include "platform/sdl/sdl.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/datadir.h"
#include "platform/keyboard.h"
#include "platform/keyscript.h"
#include "platform/mouse.h"
#include "platform/options.h"
#include "platform/pacer.h"
#include "platform/png.h"
#include "platform/sdl/bus.h"
#include "platform/sdl/compose.h"
#include "platform/sdl/icon.h"
#include "platform/sdl/keymap.h"
#include "platform/sdl/scaling.h"
#include "platform/sdl/tone.h"
#include "platform/sdl/x11.h"
#include "platform/sdl/xsend.h"
#include "platform/shown.h"
#include "platform/signals.h"

namespace platform {

namespace {

using sdl::Rect;

constexpr std::chrono::milliseconds SafetyPump{100};
// The most helper threads that clear a new window's surface.
constexpr size_t MaxClearingThreads = 4;

// A key press whose character is still to come from the text input that follows it.
struct PendingKey {
    bool Waiting = false;
    KeyStroke Fallback;      // what the BIOS gave for the key
    uint8_t Scan = 0;        // the scan code that goes with its text
    SDL_Keycode Symbol = 0;  // the layout's character on the key
    bool AltGr = false;      // pressed with the right Alt key
};

// The speaker on the sound card; the track is shared with the audio thread under its lock.
struct Audio {
    SDL_AudioDeviceID Device = 0;
    sdl::AudioRetry Retry;  // the device could not be opened lately
    sdl::ToneTrack Track;
    std::chrono::steady_clock::time_point Opened;  // when the device opened
    bool Sounding = false;
    std::chrono::steady_clock::time_point Changed;  // when the speaker last changed
};

// A silent speaker lets go of the sound card after a while: an open device wakes the program
// for every block of samples, which would cost more than all the rest of an idle program.
constexpr std::chrono::seconds AudioRelease{3};

class SdlBackend final : public Backend, private RealClock {
  public:
    SdlBackend() : pacer_(Now()) {
        const char* present = std::getenv("RUBAVEC_PRESENT");
        useRenderer_ = present && std::strcmp(present, "renderer") == 0;
    }
    // The program shuts the backend down itself (Halt) before it exits: a static destructor
    // would call SDL and Xlib when their connection may be gone.
    ~SdlBackend() override { FinishClearing(); }

    bool OpenDisplay(const Framebuffer& framebuffer) override;
    void CloseDisplay() override;
    void Present(const Framebuffer& framebuffer) override;
    void Wait(uint32_t ms, WaitKind kind) override;
    void Pump() override;
    void Speaker(uint16_t hz) override;
    void Shutdown() override;

  private:
    bool StartVideo();
    void ReportNoDisplay();
    void WindowSize(const Framebuffer& framebuffer, int& width, int& height);
    Rect Picture(const Framebuffer& framebuffer, int width, int height) const;
    void KeepMinimumSize(const Framebuffer& framebuffer);
    void HideCursor();
    RealTime Now() override;
    void SleepUntil(RealTime until, bool untilInput) override;
    bool Sleep(std::chrono::steady_clock::time_point deadline, bool untilInput);
    void PumpInput();
    bool PumpDue();
    bool EventsHeld() const;
    void PumpEvents();
    void Handle(const SDL_Event& event);
    void KeyDown(const SDL_KeyboardEvent& key);
    void TextInput(const char* text);
    void ResolvePendingKey();
    void Motion(const SDL_MouseMotionEvent& motion);
    void Repaint(bool resized);
    void Draw(const Framebuffer& framebuffer);
    void DrawWithRenderer(const Framebuffer& framebuffer);
    void UploadChanged(const Framebuffer& framebuffer, bool whole);
    bool SetColours(const SDL_PixelFormat* format);  // true when they changed
    void StartClearing();
    void FinishClearing();
    void OpenAudio();
    void CloseAudio();
    int64_t AudioSamples(std::chrono::steady_clock::time_point time) const;
    static void AudioCallback(void* self, Uint8* stream, int length);

    Pacer pacer_;
    bool useRenderer_ = false;
    bool reportedNoDisplay_ = false;
    bool reportedScale_ = false;
    int minimumWidth_ = 0, minimumHeight_ = 0;  // the window's smallest size, once set
    bool cursorHidden_ = false;
    bool screenshotWritten_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_Surface* shadow_ = nullptr;  // 32-bit copy when the window surface has another depth
    const Framebuffer* frame_ = nullptr;
    const SDL_Surface* lastSurface_ = nullptr;  // the window surface it went to
    std::vector<std::thread> clearing_;
    Rect picture_;
    bool clearBars_ = true;
    // The part of the window surface the display shows: all of it, unless the display kept the
    // window at another size than SDL asked for.
    int areaWidth_ = 0, areaHeight_ = 0;
    uint32_t colours_[256] = {};
    uint32_t coloursFormat_ = 0;
    int coloursPlanes_ = -1;
    std::vector<uint32_t> row_;  // a band's pixels for the renderer's texture
    ShownFrame shown_;           // the frame as the window last showed it

    int displayFd_ = -1;  // the X11 connection's socket; -1 on other displays
#if defined(SDL_VIDEO_DRIVER_X11)
    ::Display* xDisplay_ = nullptr;  // the X11 connection; null on other displays
#endif
    bool pumpNeeded_ = true;  // SDL was called since the last pump and may hold events
    std::chrono::steady_clock::time_point lastPump_, lastCheck_;

    PendingKey pending_;
    // The key just pressed went in whole, so the text it typed in the same batch of events is
    // not a key of its own.
    bool swallowText_ = false;
    uint16_t buttons_ = 0;
    int64_t restX_ = 0, restY_ = 0;  // motion not yet worth a whole mickey
    bool enteredNow_ = true;         // the pointer has just come into the window

    Audio audio_;
};

// Starts SDL's video on a desktop the environment names: X11 or Wayland. SDL alone would fall
// back to an invisible off-screen window when there is none, and the program would run blind.
bool SdlBackend::StartVideo() {
    sdl::UseGameComposeTable();
    sdl::SkipHopelessBusLaunch();
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (chosen && *chosen) return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_SetError("neither DISPLAY nor WAYLAND_DISPLAY is set");
    for (const char* driver : {"x11", "wayland"}) {
        const char* variable = std::strcmp(driver, "x11") == 0 ? "DISPLAY" : "WAYLAND_DISPLAY";
        const char* value = std::getenv(variable);
        if (!value || !*value) continue;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    }
    return false;
}

void SdlBackend::ReportNoDisplay() {
    if (!reportedNoDisplay_)
        std::cerr << "rubavec: no display could be opened (" << SDL_GetError()
                  << "); --headless runs without one\n";
    reportedNoDisplay_ = true;
}

bool SdlBackend::OpenDisplay(const Framebuffer& framebuffer) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        // The program handles Ctrl+C itself; a button held over the edge does not drag the
        // mouse out.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        // The window surface is the desktop's own image of the window, not an OpenGL texture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (!StartVideo()) {
            ReportNoDisplay();
            return false;
        }
        // From the connection's opening on, and again once the window is made (below).
        sdl::CatchLostDisplay();
    }
    int width = 0, height = 0;
    WindowSize(framebuffer, width, height);
    frame_ = &framebuffer;
    clearBars_ = true;
    if (window_) {
        FinishClearing();
        SDL_SetWindowSize(window_, width, height);
        pumpNeeded_ = true;
        return true;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (Settings.Fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("Rubavec", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, flags);
    if (!window_) {
        ReportNoDisplay();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    sdl::SetIcon(window_);
    if (useRenderer_) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
    } else {
        StartClearing();
    }
    cursorHidden_ = false;
    SDL_StartTextInput();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    displayFd_ = -1;
    pumpNeeded_ = true;
#if defined(SDL_VIDEO_DRIVER_X11)
    xDisplay_ = nullptr;
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
        xDisplay_ = info.info.x11.display;
        displayFd_ = ConnectionNumber(xDisplay_);
    }
#endif
    sdl::CatchLostDisplay();
    return true;
}

// The window at the scale asked for; at the largest that fits the desktop, leaving room for the
// window's title bar, when none was asked for or the one asked for does not fit (said once);
// with --scale=fit, the picture as large as fits there.
void SdlBackend::WindowSize(const Framebuffer& framebuffer, int& width, int& height) {
    const int shown = sdl::ShownHeight(framebuffer.Width, framebuffer.Height);
    SDL_Rect usable{0, 0, 0, 0};
    int scale = std::max(Settings.Scale, 1);
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        const int roomWidth = usable.w, roomHeight = usable.h - 40;
        if (Settings.FitScale) {
            const Rect picture =
                sdl::FitPictureRect(framebuffer.Width, framebuffer.Height, roomWidth, roomHeight);
            width = std::max(picture.W, framebuffer.Width);
            height = std::max(picture.H, shown);
            return;
        }
        const int fitting =
            sdl::FittingScale(framebuffer.Width, framebuffer.Height, roomWidth, roomHeight);
        if (Settings.Scale <= 0) {
            scale = fitting;
        } else if (Settings.Scale > fitting) {
            if (!reportedScale_)
                std::cerr << "rubavec: --scale=" << Settings.Scale << " does not fit the desktop ("
                          << usable.w << "x" << usable.h
                          << "); the window opens at --scale=" << fitting << "\n";
            reportedScale_ = true;
            scale = fitting;
        }
    }
    width = framebuffer.Width * scale;
    height = shown * scale;
}

// The picture's place in a window area of that size.
Rect SdlBackend::Picture(const Framebuffer& framebuffer, int width, int height) const {
    return Settings.FitScale
               ? sdl::FitPictureRect(framebuffer.Width, framebuffer.Height, width, height)
               : sdl::PictureRect(framebuffer.Width, framebuffer.Height, width, height);
}

void SdlBackend::CloseDisplay() {
    FinishClearing();
    lastSurface_ = nullptr;
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (shadow_) SDL_FreeSurface(shadow_);
    sdl::ForgetX11Window();
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    shadow_ = nullptr;
    window_ = nullptr;
    frame_ = nullptr;
    minimumWidth_ = minimumHeight_ = 0;
    displayFd_ = -1;
#if defined(SDL_VIDEO_DRIVER_X11)
    xDisplay_ = nullptr;
#endif
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlBackend::CloseAudio() {
    if (audio_.Device) SDL_CloseAudioDevice(audio_.Device);
    audio_.Device = 0;
    audio_.Track = sdl::ToneTrack{};
}

void SdlBackend::Shutdown() {
    if (!Settings.Screenshot.empty() && !screenshotWritten_) {
        screenshotWritten_ = true;
        SaveScreenshot(Settings.Screenshot);
    }
    CloseAudio();
    CloseDisplay();
    SDL_Quit();
}

bool SdlBackend::SetColours(const SDL_PixelFormat* format) {
    const int planes = frame_ ? frame_->Planes : 4;
    if (coloursFormat_ == format->format && coloursPlanes_ == planes) return false;
    PixelColours(planes, colours_, [format](Rgb c) { return SDL_MapRGB(format, c.R, c.G, c.B); });
    coloursFormat_ = format->format;
    coloursPlanes_ = planes;
    return true;
}

void SdlBackend::Present(const Framebuffer& framebuffer) {
    frame_ = &framebuffer;
    if (!window_) return;
    pacer_.Active(Now());
    if (renderer_) {
        DrawWithRenderer(framebuffer);
        pumpNeeded_ = true;
    } else {
        Draw(framebuffer);
        if (EventsHeld()) pumpNeeded_ = true;
    }
    KeepMinimumSize(framebuffer);
    HideCursor();
}

// The system pointer is hidden over the window once its first frame is shown: hiding it asks
// the display for the pointer themes and waits for the window to be shown, which the first
// frame need not wait for.
void SdlBackend::HideCursor() {
    if (cursorHidden_) return;
    SDL_ShowCursor(SDL_DISABLE);
    cursorHidden_ = true;
    pumpNeeded_ = true;
}

// The window is kept at least one whole scale of the picture: set once a frame is shown, so that
// start-up does not wait for it, and again for a mode of another size.
void SdlBackend::KeepMinimumSize(const Framebuffer& framebuffer) {
    const int width = framebuffer.Width;
    const int height = sdl::ShownHeight(framebuffer.Width, framebuffer.Height);
    if (width == minimumWidth_ && height == minimumHeight_) return;
    SDL_SetWindowMinimumSize(window_, width, height);
    minimumWidth_ = width;
    minimumHeight_ = height;
    pumpNeeded_ = true;
}

// Scales the frame straight into the window's own surface (no GPU, no extra copy), redrawing
// and sending to the display only the rectangle the kernel changed since the last present.
void SdlBackend::Draw(const Framebuffer& framebuffer) {
    FinishClearing();
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) {
        clearBars_ = true;  // the changes are not shown: the next present shows everything
        return;
    }
    SDL_Surface* target = surface;
    if (surface->format->BytesPerPixel != 4) {
        if (!shadow_ || shadow_->w != surface->w || shadow_->h != surface->h) {
            if (shadow_) SDL_FreeSurface(shadow_);
            shadow_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32,
                                                     SDL_PIXELFORMAT_XRGB8888);
            clearBars_ = true;
            if (!shadow_) return;
        }
        target = shadow_;
    }
    // The size the display gave the window is asked for only when it may have changed.
    if (clearBars_ || surface != lastSurface_) {
        areaWidth_ = target->w;
        areaHeight_ = target->h;
        int width = 0, height = 0;
        if (sdl::X11WindowSize(window_, width, height)) {
            areaWidth_ = std::clamp(width, 1, target->w);
            areaHeight_ = std::clamp(height, 1, target->h);
        }
    }
    const Rect picture = Picture(framebuffer, areaWidth_, areaHeight_);
    const bool moved = picture.X != picture_.X || picture.Y != picture_.Y ||
                       picture.W != picture_.W || picture.H != picture_.H;
    bool whole = clearBars_ || moved || surface != lastSurface_;
    // A new surface comes cleared; on the old one the picture may have left its old place.
    if (clearBars_ || (moved && surface == lastSurface_))
        SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    clearBars_ = false;
    lastSurface_ = surface;
    picture_ = picture;
    if (SetColours(target->format)) whole = true;
    const Bands bands = whole ? ShowWhole(framebuffer, shown_)
                              : ChangedBands(framebuffer, shown_, ChangedArea(framebuffer));
    if (bands.Count == 0) return;
    SDL_Rect rects[MaxBands];
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    for (int i = 0; i < bands.Count; ++i) {
        const PixelRect& band = bands.Rects[i];
        const Rect area{band.X1, band.Y1, band.X2 - band.X1 + 1, band.Y2 - band.Y1 + 1};
        const Rect part = whole ? Rect{0, 0, areaWidth_, areaHeight_}
                                : sdl::WindowArea(area, framebuffer.Width, framebuffer.Height,
                                                  picture, Settings.FitScale);
        sdl::ScaleFrame(framebuffer, colours_, static_cast<uint32_t*>(target->pixels),
                        target->pitch / 4, picture, part, Settings.FitScale);
        rects[i] = SDL_Rect{part.X, part.Y, part.W, part.H};
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    // Each changed part goes to its own place in the window surface; the blit may change the
    // target rectangle it is given, so it gets a copy.
    for (int i = 0; i < bands.Count && target != surface; ++i) {
        SDL_Rect place = rects[i];
        SDL_BlitSurface(target, &rects[i], surface, &place);
    }
    if (!sdl::SendToX11(window_, surface, rects, bands.Count))
        SDL_UpdateWindowSurfaceRects(window_, rects, bands.Count);
}

// The window surface of a new window is cleared on helper threads while the program sets
// itself up: the first touch of its pages, each one a fault the kernel fills, is a good part
// of the time to the first frame, and a few threads take their own parts of it at once.
void SdlBackend::StartClearing() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || surface->format->BytesPerPixel != 4 || SDL_MUSTLOCK(surface)) return;
    auto* pixels = static_cast<char*>(surface->pixels);
    const size_t bytes = static_cast<size_t>(surface->pitch) * surface->h;
    const size_t parts =
        std::clamp<size_t>(std::thread::hardware_concurrency() / 2, 1, MaxClearingThreads);
    // Whole pages for each part, so that no two threads fault in the same page.
    const size_t part = (bytes / parts + 4095) / 4096 * 4096;
    // A picture that fills the window leaves no bars: its first frame writes every pixel, so
    // the pages need only be made present (which the kernel does without a fault for each).
    const Rect picture = Picture(*frame_, surface->w, surface->h);
    const bool bars = picture.W != surface->w || picture.H != surface->h;
    for (size_t start = 0; start < bytes; start += part) {
        const size_t length = std::min(part, bytes - start);
        clearing_.emplace_back([pixels, start, length, bars] {
            if (!bars && madvise(pixels + start, length, MADV_POPULATE_WRITE) == 0) return;
            std::memset(pixels + start, 0, length);
        });
    }
    clearBars_ = false;
}

void SdlBackend::FinishClearing() {
    for (std::thread& thread : clearing_) thread.join();
    clearing_.clear();
}

// The same picture through an SDL renderer: the frame as a texture, scaled on the GPU.
void SdlBackend::DrawWithRenderer(const Framebuffer& framebuffer) {
    int texW = 0, texH = 0;
    if (texture_) SDL_QueryTexture(texture_, nullptr, nullptr, &texW, &texH);
    bool whole = false;
    if (!texture_ || texW != framebuffer.Width || texH != framebuffer.Height) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                              framebuffer.Width, framebuffer.Height);
        if (!texture_) return;
        whole = true;
    }
    SDL_PixelFormat* format = SDL_AllocFormat(SDL_PIXELFORMAT_XRGB8888);
    if (SetColours(format)) whole = true;
    SDL_FreeFormat(format);
    UploadChanged(framebuffer, whole);
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    picture_ = Picture(framebuffer, outW, outH);
    // A fitted picture between whole scales is smoothed here as a whole, not only its edges.
    const bool exact = picture_.W % framebuffer.Width == 0 && picture_.H % framebuffer.Height == 0;
    const bool smooth = sdl::Shrunk(framebuffer.Width, framebuffer.Height, picture_) ||
                        (Settings.FitScale && !exact);
    SDL_SetTextureScaleMode(texture_, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    const SDL_Rect destination{picture_.X, picture_.Y, picture_.W, picture_.H};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &destination);
    SDL_RenderPresent(renderer_);
}

// The texture keeps the picture between frames: only what the kernel changed since the last
// present is converted and sent, unless the texture or the colours are new.
void SdlBackend::UploadChanged(const Framebuffer& framebuffer, bool whole) {
    const Bands bands = whole ? ShowWhole(framebuffer, shown_)
                              : ChangedBands(framebuffer, shown_, ChangedArea(framebuffer));
    for (int i = 0; i < bands.Count; ++i) {
        const PixelRect& band = bands.Rects[i];
        BandColours(framebuffer, colours_, band, row_);
        const int width = band.X2 - band.X1 + 1;
        const SDL_Rect rect{band.X1, band.Y1, width, band.Y2 - band.Y1 + 1};
        SDL_UpdateTexture(texture_, &rect, row_.data(), width * 4);
    }
}

// A new size draws everything again; a window uncovered only needs its surface sent again.
void SdlBackend::Repaint(bool resized) {
    if (!frame_ || !window_) return;
    if (resized || renderer_ || !lastSurface_) {
        clearBars_ = true;
        Present(*frame_);
        return;
    }
    pumpNeeded_ = true;
    FinishClearing();
    SDL_UpdateWindowSurface(window_);
}

// A key script is fed at the polls alone, on the emulated clock, as headless, so that it
// gives the program the same input at the same polls in both.
void SdlBackend::Pump() {
    PumpInput();
    PumpKeyScript(Milliseconds());
}

void SdlBackend::PumpInput() {
    HaltOnSignal();
    if (audio_.Device && !audio_.Sounding &&
        std::chrono::steady_clock::now() - audio_.Changed >= AudioRelease)
        CloseAudio();
    if (window_ && PumpDue()) PumpEvents();
}

// The program polls a thousand times a second while it waits for a key. On X11 the events are
// taken in only when the display's connection has something to read (looked at once a
// batch of polls at most), after SDL itself was called, and every SafetyPump in any case (text
// from an input method comes on a connection of its own).
bool SdlBackend::PumpDue() {
    using namespace std::chrono;
    if (displayFd_ < 0 || pumpNeeded_) return true;
    const auto now = steady_clock::now();
    if (now - lastPump_ >= SafetyPump) return true;
    if (now - lastCheck_ < PollBatch) return false;
    lastCheck_ = now;
    pollfd connection{displayFd_, POLLIN, 0};
    return poll(&connection, 1, 0) > 0;
}

// Sending a frame reads the display's connection (SDL waits there for the display's answer, a
// small frame's flush reads what came), and Xlib keeps the events it read in its queue, where
// the socket no longer shows them; they are taken in at the next poll. Nothing else is held:
// the rest are still to be read from the socket.
bool SdlBackend::EventsHeld() const {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (xDisplay_) return QLength(xDisplay_) > 0;
#endif
    return true;
}

// Taking in events leaves the window surface alone (SDL only marks it for renewal when the
// window's size changes), so the clearing of a new window goes on meanwhile.
void SdlBackend::PumpEvents() {
    pumpNeeded_ = false;
    lastPump_ = lastCheck_ = std::chrono::steady_clock::now();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        Handle(event);
        pacer_.Active(Now());
    }
    ResolvePendingKey();
    HaltOnSignal();
}

RealTime SdlBackend::Now() {
    using namespace std::chrono;
    return duration_cast<RealTime>(steady_clock::now().time_since_epoch());
}

void SdlBackend::SleepUntil(RealTime until, bool untilInput) {
    Sleep(std::chrono::steady_clock::time_point(until), untilInput);
}

// With no window no input can come: a poll is then a plain sleep, as a pause is.
void SdlBackend::Wait(uint32_t ms, WaitKind kind) {
    if (kind == WaitKind::Pause) PumpInput();
    pacer_.Wait(*this, ms, window_ ? kind : WaitKind::Pause, audio_.Sounding);
}

// Sleeps until the deadline, taking in events as they come; with untilInput, returns as soon
// as some came. True when it was input that ended the sleep.
bool SdlBackend::Sleep(std::chrono::steady_clock::time_point deadline, bool untilInput) {
    using namespace std::chrono;
    for (;;) {
        const auto left = duration_cast<microseconds>(deadline - steady_clock::now()).count();
        if (left <= 0) return false;
        bool events = false;
        if (!window_) {
            SDL_Delay(static_cast<Uint32>((left + 999) / 1000));
        } else if (displayFd_ >= 0) {
            if (pumpNeeded_) PumpEvents();
            pollfd connection{displayFd_, POLLIN, 0};
            const timespec timeout{static_cast<time_t>(left / 1000000),
                                   static_cast<long>(left % 1000000 * 1000)};
            const int ready = ppoll(&connection, 1, &timeout, nullptr);
            lastCheck_ = steady_clock::now();
            if (ready > 0) {
                PumpEvents();
                events = true;
            }
        } else {
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, static_cast<int>((left + 999) / 1000))) {
                Handle(event);
                PumpEvents();
                events = true;
            }
        }
        HaltOnSignal();
        if (events && untilInput) return true;
    }
}

void SdlBackend::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            Halt(BreakExitCode);
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    Repaint(true);
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_RESTORED:
                    Repaint(false);
                    break;
                case SDL_WINDOWEVENT_ENTER:
                    enteredNow_ = true;
                    break;
                case SDL_WINDOWEVENT_LEAVE:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    buttons_ = 0;
                    LiveButtons(0);
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
            KeyDown(event.key);
            break;
        case SDL_TEXTINPUT:
            TextInput(event.text.text);
            break;
        case SDL_MOUSEMOTION:
            Motion(event.motion);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const uint16_t bit = event.button.button == SDL_BUTTON_LEFT     ? 1
                                 : event.button.button == SDL_BUTTON_RIGHT  ? 2
                                 : event.button.button == SDL_BUTTON_MIDDLE ? 4
                                                                            : 0;
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                buttons_ |= bit;
            } else {
                buttons_ &= static_cast<uint16_t>(~bit);
            }
            LiveButtons(buttons_);
            break;
        }
        default:
            break;
    }
}

void SdlBackend::KeyDown(const SDL_KeyboardEvent& key) {
    ResolvePendingKey();
    swallowText_ = false;
    SDL_Scancode code = key.keysym.scancode;
    sdl::KeyMods mods = sdl::ModsFromSdl(key.keysym.mod);
    sdl::AliasBackKey(code, mods);
    if ((code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) && mods.Alt) {
        if (!key.repeat) {
            const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
            FinishClearing();
            SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            pumpNeeded_ = true;
            clearBars_ = true;
        }
        swallowText_ = true;
        return;
    }
    if (code == SDL_SCANCODE_PAUSE && mods.Ctrl) Halt(BreakExitCode);
    const std::optional<KeyStroke> stroke = sdl::BiosKey(code, mods);
    if (!stroke) {
        // A key the BIOS did not know may still type a character (one put on the keyboard
        // by a tool, say); a known combination that gave nothing types nothing.
        swallowText_ = code != SDL_SCANCODE_UNKNOWN;
        return;
    }
    if (sdl::TypesText(code, mods)) {
        // The layout's character comes with the key's own scan code, as from a keyboard
        // driver for that layout (Alt+2 has another scan code than 2).
        sdl::KeyMods plain = mods;
        plain.AltGr = false;
        pending_.Waiting = true;
        pending_.Fallback = *stroke;
        pending_.Scan = sdl::BiosKey(code, plain).value_or(*stroke).Scan;
        pending_.Symbol = key.keysym.sym;
        pending_.AltGr = mods.AltGr;
        return;
    }
    LiveKey(stroke->Char, stroke->Scan);
    swallowText_ = true;
}

void SdlBackend::TextInput(const char* text) {
    if (swallowText_ && !pending_.Waiting) return;
    const std::string bytes = FromUtf8(text);
    if (pending_.Waiting && pending_.AltGr && bytes.size() == 1 &&
        std::tolower(static_cast<unsigned char>(bytes[0])) == pending_.Symbol) {
        // The right Alt key typed the key's own character, so it is an Alt key here, not a
        // third level of the layout.
        LiveKey(pending_.Fallback.Char, pending_.Fallback.Scan);
        pending_.Waiting = false;
        swallowText_ = true;
        return;
    }
    for (const char c : bytes) {
        const uint8_t scan = pending_.Waiting ? pending_.Scan : 0;
        LiveKey(static_cast<uint8_t>(c), scan);
        pending_.Waiting = false;
    }
    swallowText_ = true;
}

// A typing key whose text never came gives what the BIOS gave for it, unless it is an accent
// key (the layout has no plain character on it) or a third-level key that typed nothing.
void SdlBackend::ResolvePendingKey() {
    if (pending_.Waiting && !pending_.AltGr && pending_.Symbol >= 0x20 && pending_.Symbol < 0x7F)
        LiveKey(pending_.Fallback.Char, pending_.Fallback.Scan);
    pending_.Waiting = false;
    swallowText_ = false;
}

// Motion in window pixels becomes mickeys: one per framebuffer pixel the pointer crossed.
void SdlBackend::Motion(const SDL_MouseMotionEvent& motion) {
    if (!frame_ || picture_.W <= 0 || picture_.H <= 0) return;
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    const auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < width && y < height; };
    // The first motion after the pointer came in is measured from wherever it was before,
    // outside the window; it only sets where the pointer is.
    const bool entering = enteredNow_;
    enteredNow_ = false;
    if (entering || !inside(motion.x, motion.y) ||
        !inside(motion.x - motion.xrel, motion.y - motion.yrel))
        return;
    restX_ += static_cast<int64_t>(motion.xrel) * frame_->Width;
    restY_ += static_cast<int64_t>(motion.yrel) * frame_->Height;
    const int64_t dx = restX_ / picture_.W;
    const int64_t dy = restY_ / picture_.H;
    restX_ -= dx * picture_.W;
    restY_ -= dy * picture_.H;
    if (dx || dy) LiveMotion(static_cast<int32_t>(dx), static_cast<int32_t>(dy));
}

// Standard error is closed while the sound card is looked for: the sound libraries print
// their own complaints there when there is none, and the game simply plays on silently.
struct QuietStandardError {
    int Saved = dup(STDERR_FILENO);
    QuietStandardError() {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDERR_FILENO);
            close(null);
        }
    }
    ~QuietStandardError() {
        if (Saved < 0) return;
        dup2(Saved, STDERR_FILENO);
        close(Saved);
    }
};

void SdlBackend::OpenAudio() {
    if (audio_.Device) return;
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(Now()).count();
    if (!audio_.Retry.Due(now)) return;
    std::cerr.flush();
    const QuietStandardError quiet;
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        audio_.Retry.Fail(now);
        return;
    }
    SDL_AudioSpec want = {};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 480;  // 10 ms at 48 kHz
    want.callback = AudioCallback;
    want.userdata = this;
    SDL_AudioSpec have = {};
    audio_.Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!audio_.Device) {
        audio_.Retry.Fail(now);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    audio_.Retry = sdl::AudioRetry{};
    audio_.Track = sdl::ToneTrack{};
    audio_.Track.Rate = have.freq;
    audio_.Opened = std::chrono::steady_clock::now();
    SDL_PauseAudioDevice(audio_.Device, 0);
}

// Samples of the device's rate from its opening to the time.
int64_t SdlBackend::AudioSamples(std::chrono::steady_clock::time_point time) const {
    using namespace std::chrono;
    const int64_t us = duration_cast<microseconds>(time - audio_.Opened).count();
    return us * audio_.Track.Rate / 1000000;
}

// The change is stamped with the emulated clock, so tones and gaps last what the program
// asked, however long it took to draw between them.
void SdlBackend::Speaker(uint16_t hz) {
    if (hz) OpenAudio();
    if (!audio_.Device) return;
    audio_.Sounding = hz != 0;
    const auto now = std::chrono::steady_clock::now();
    audio_.Changed = now;
    const int64_t at = AudioSamples(std::chrono::steady_clock::time_point(pacer_.Emulated(Now())));
    SDL_LockAudioDevice(audio_.Device);
    audio_.Track.Switch(at, AudioSamples(now), hz);
    SDL_UnlockAudioDevice(audio_.Device);
}

// The blocks follow each other in the stream, whenever the device asks for them.
void SdlBackend::AudioCallback(void* self, Uint8* stream, int length) {
    auto* backend = static_cast<SdlBackend*>(self);
    const int64_t now = backend->AudioSamples(std::chrono::steady_clock::now());
    backend->audio_.Track.Render(reinterpret_cast<int16_t*>(stream), length / 2, now);
}

}  // namespace

void UseSdl() {
    SetBackend(std::make_unique<SdlBackend>());
}

}  // namespace platform

// The entry the program looks up when it loads the window backend as a shared object.
extern "C" __attribute__((visibility("default"))) void RubavecUseWindow() {
    platform::UseSdl();
}
