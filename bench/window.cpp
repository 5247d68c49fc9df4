// Whole-program measurements in a window on an X display (bench/window_bench.sh starts one):
// the time from starting a program to its first frame on the screen, its peak resident memory,
// and the CPU it takes while it idles. The game is measured on both ways of presenting (the
// window surface and the SDL renderer) beside DOSBox idling at its prompt, the usual way to run
// a DOS program today.
//
// The game idles at its main menu, DOSBox at its prompt; DemoCpu measures the game playing its
// demo, KeyLatency the time from a key at the idle menu to the picture's change. Start-up is run
// nine times (median and minimum reported), the CPU measurements once. RUBAVEC_WINDOW_CMD: the
// game's command line (default: the built game, started in data/); BENCH_IDLE_SECONDS: how long the
// idle CPU is measured (default 10).
#include <X11/XWDFile.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Program {
    std::string Name;
    std::vector<std::string> Args;
    std::string Directory;
    std::vector<std::string> Environment;  // NAME=VALUE added to ours
    std::vector<KeySym> Keys;              // typed once it shows its first frame
};

struct Run {
    pid_t Pid = -1;
    Window Shown = 0;
    double MapMs = 0;    // the window appeared
    double FrameMs = 0;  // something was drawn in it
    bool Ok = false;
};

int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

pid_t Start(const Program& program) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (!program.Directory.empty() && chdir(program.Directory.c_str()) != 0) _exit(127);
    for (const std::string& setting : program.Environment)
        putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> argv;
    for (const std::string& arg : program.Args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// A window's picture read through shared memory, which takes well under a millisecond even
// for a large window; the segment is kept for the next look at a window of the same size.
struct Capture {
    XShmSegmentInfo Segment = {};
    XImage* Image = nullptr;

    bool Grab(Display* display, Window window, const XWindowAttributes& attributes) {
        if (Image && (Image->width != attributes.width || Image->height != attributes.height ||
                      Image->depth != attributes.depth))
            Release(display);
        if (!Image) {
            Image = XShmCreateImage(display, attributes.visual, attributes.depth, ZPixmap, nullptr,
                                    &Segment, attributes.width, attributes.height);
            if (!Image) return false;
            Segment.shmid = shmget(IPC_PRIVATE, size_t(Image->bytes_per_line) * Image->height,
                                   IPC_CREAT | 0600);
            Segment.shmaddr = Image->data = static_cast<char*>(shmat(Segment.shmid, nullptr, 0));
            shmctl(Segment.shmid, IPC_RMID, nullptr);
            Segment.readOnly = False;
            XShmAttach(display, &Segment);
        }
        return XShmGetImage(display, window, Image, 0, 0, AllPlanes);
    }

    void Release(Display* display) {
        if (!Image) return;
        XShmDetach(display, &Segment);
        XSync(display, False);
        shmdt(Segment.shmaddr);
        Image->data = nullptr;
        XDestroyImage(Image);
        Image = nullptr;
    }
};
Capture Captured;

// True when the window's picture, read from the display, shows anything but black.
bool DrawnOnDisplay(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable ||
        !Captured.Grab(display, window, attributes))
        return false;
    const XImage* image = Captured.Image;
    for (int y = 0; y < image->height; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(image->data + size_t(image->bytes_per_line) * y);
        for (int x = 0; x < image->width; ++x)
            if (row[x] & 0xFFFFFF) return true;
    }
    return false;
}

// Xvfb's screen as the file it keeps it in (-fbdir; window_bench.sh names it in
// BENCH_XVFB_SCREEN), read in place: looking at a window there asks the display for nothing,
// while reading its picture through the display would keep the display busy copying it for
// every look and delay the very programs being measured (more, the larger their windows).
struct ScreenFile {
    const uint8_t* Pixels = nullptr;  // 32-bit pixels, LSB first
    uint32_t Width = 0, Height = 0, Pitch = 0;

    bool Open(const char* path) {
        const int fd = open(path, O_RDONLY);
        struct stat status = {};
        if (fd < 0 || fstat(fd, &status) != 0 || status.st_size < long(sizeof(XWDFileHeader))) {
            if (fd >= 0) close(fd);
            return false;
        }
        void* map = mmap(nullptr, size_t(status.st_size), PROT_READ, MAP_SHARED, fd, 0);
        close(fd);
        if (map == MAP_FAILED) return false;
        const auto* bytes = static_cast<const uint8_t*>(map);
        // The header's fields are 32-bit, most significant byte first.
        const auto field = [bytes](int index) {
            const uint8_t* at = bytes + 4 * index;
            return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
        };
        const uint32_t headerSize = field(0), bitsPerPixel = field(11), byteOrder = field(7);
        Width = field(4);
        Height = field(5);
        Pitch = field(12);
        const size_t start = headerSize + size_t(field(19)) * sz_XWDColor;
        if (bitsPerPixel != 32 || byteOrder != LSBFirst ||
            start + size_t(Pitch) * Height > size_t(status.st_size))
            return false;
        Pixels = bytes + start;
        return true;
    }
};
ScreenFile XvfbScreen;

// Where a top-level window is on the screen, asked once for each window that was mapped.
struct Placed {
    Window Id = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
};
Placed Place;

bool DrawnOnScreenFile(Display* display, Window window) {
    if (Place.Id != window) {
        XWindowAttributes attributes;
        Window child;
        if (!XGetWindowAttributes(display, window, &attributes) ||
            attributes.map_state != IsViewable ||
            !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &Place.X,
                                   &Place.Y, &child))
            return false;
        Place.Id = window;
        Place.Width = attributes.width;
        Place.Height = attributes.height;
    }
    const int x0 = std::max(Place.X, 0), y0 = std::max(Place.Y, 0);
    const int x1 = std::min<int>(Place.X + Place.Width, XvfbScreen.Width);
    const int y1 = std::min<int>(Place.Y + Place.Height, XvfbScreen.Height);
    for (int y = y0; y < y1; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(XvfbScreen.Pixels + size_t(XvfbScreen.Pitch) * y);
        for (int x = x0; x < x1; ++x)
            if (row[x] & 0xFFFFFF) return true;
    }
    return false;
}

// True when the window shows anything but black.
bool Drawn(Display* display, Window window) {
    return XvfbScreen.Pixels ? DrawnOnScreenFile(display, window) : DrawnOnDisplay(display, window);
}

// Starts the program and waits (up to 10 s) until its window is mapped and shows something.
Run Launch(Display* display, const Program& program) {
    Run run;
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True);
    const auto start = Clock::now();
    run.Pid = Start(program);
    const auto ms = [&] {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    Window window = 0;
    while (ms() < 10000) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            // A program may map a window and replace it (SDL does when a renderer needs
            // another visual); the latest one counts.
            if (event.type == MapNotify) {
                if (!window) run.MapMs = ms();
                window = event.xmap.window;
                Place.Id = 0;
            }
            if (event.type == ConfigureNotify && event.xconfigure.window == window) Place.Id = 0;
        }
        if (window && Drawn(display, window)) {
            run.Shown = window;
            run.FrameMs = ms();
            run.Ok = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    XSelectInput(display, DefaultRootWindow(display), NoEventMask);
    return run;
}

// Types the keys into the window as key events sent to it.
void Type(Display* display, Window window, const std::vector<KeySym>& keys) {
    for (const KeySym key : keys) {
        for (const int type : {KeyPress, KeyRelease}) {
            XKeyEvent event = {};
            event.type = type;
            event.display = display;
            event.window = window;
            event.root = DefaultRootWindow(display);
            event.time = CurrentTime;
            event.same_screen = True;
            event.keycode = XKeysymToKeycode(display, key);
            XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                       reinterpret_cast<XEvent*>(&event));
        }
    }
    XFlush(display);
}

// CPU time of all the process's threads so far, in nanoseconds.
uint64_t CpuNs(pid_t pid) {
    uint64_t total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream stat(task.path() / "schedstat");
        uint64_t ns = 0;
        if (stat >> ns) total += ns;
    }
    return total;
}

double PeakRssMb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

void Stop(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

Display* OpenX(benchmark::State& state) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        state.SkipWithError("no X display (run bench/window_bench.sh)");
        return nullptr;
    }
    XSetErrorHandler(IgnoreXError);
    // Xvfb draws the pointer into its screen: it is kept in the corner, outside the windows,
    // so that it is not taken for a program's picture.
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, width - 1, height - 1);
    XSync(display, False);
    return display;
}

void StartToFirstFrame(benchmark::State& state, const Program& program) {
    Display* display = OpenX(state);
    if (!display) return;
    double peak = 0, mapped = 0;
    for (auto _ : state) {
        const Run run = Launch(display, program);
        if (!run.Ok) {
            Stop(run.Pid);
            state.SkipWithError("the program showed no frame within 10 s");
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        peak = std::max(peak, PeakRssMb(run.Pid));
        mapped += run.MapMs;
        Stop(run.Pid);
        state.SetIterationTime(run.FrameMs / 1000.0);
    }
    state.counters["window_ms"] = mapped;
    state.counters["peak_rss_MB"] = peak;
    Captured.Release(display);
    XCloseDisplay(display);
}

// Launches the program and types its keys, leaving it idle at its main menu once start-up has
// settled; a program that shows no frame skips the benchmark (Ok false).
Run LaunchIdle(benchmark::State& state, Display* display, const Program& program) {
    const Run run = Launch(display, program);
    if (!run.Ok) {
        Stop(run.Pid);
        state.SkipWithError("the program showed no frame within 10 s");
        return run;
    }
    Type(display, run.Shown, program.Keys);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    return run;
}

void IdleCpu(benchmark::State& state, const Program& program) {
    Display* display = OpenX(state);
    if (!display) return;
    const char* seconds = std::getenv("BENCH_IDLE_SECONDS");
    const double idle = seconds ? std::atof(seconds) : 10.0;
    double percent = 0, peak = 0;
    for (auto _ : state) {
        const Run run = LaunchIdle(state, display, program);
        if (!run.Ok) break;
        const uint64_t before = CpuNs(run.Pid);
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(idle));
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        percent = 100.0 * static_cast<double>(CpuNs(run.Pid) - before) / 1e9 / wall;
        peak = PeakRssMb(run.Pid);
        Stop(run.Pid);
        state.SetIterationTime(wall);
    }
    state.counters["cpu_percent"] = percent;
    state.counters["peak_rss_MB"] = peak;
    Captured.Release(display);
    XCloseDisplay(display);
}

// The pixels of the window last found by Launch, as Xvfb's screen file holds them now.
std::vector<uint32_t> WindowPixels() {
    std::vector<uint32_t> pixels;
    const int x0 = std::max(Place.X, 0), y0 = std::max(Place.Y, 0);
    const int x1 = std::min<int>(Place.X + Place.Width, XvfbScreen.Width);
    const int y1 = std::min<int>(Place.Y + Place.Height, XvfbScreen.Height);
    for (int y = y0; y < y1; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(XvfbScreen.Pixels + size_t(XvfbScreen.Pitch) * y);
        pixels.insert(pixels.end(), row + x0, row + x1);
    }
    return pixels;
}

// At the main menu, idle, the time from a key press (Down and Up in turn) to the first change
// of the window's picture: the wake of an idle sleep, the menu's drawing and the present. Ten
// presses a second and a half apart, so that each finds the program idle; median and maximum.
void KeyLatency(benchmark::State& state, const Program& program) {
    Display* display = OpenX(state);
    if (!display) return;
    if (!XvfbScreen.Pixels) {
        state.SkipWithError("no Xvfb screen file (run bench/window_bench.sh)");
        XCloseDisplay(display);
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        const Run run = LaunchIdle(state, display, program);
        if (!run.Ok) break;
        for (int i = 0; i < 10; ++i) {
            const std::vector<uint32_t> before = WindowPixels();
            const auto start = Clock::now();
            Type(display, run.Shown, {i % 2 ? KeySym(XK_Up) : KeySym(XK_Down)});
            while (WindowPixels() == before && Clock::now() - start < std::chrono::seconds(2))
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            times.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        }
        Stop(run.Pid);
        std::sort(times.begin(), times.end());
        state.SetIterationTime(times[times.size() / 2] / 1000.0);
    }
    if (!times.empty()) {
        state.counters["median_ms"] = times[times.size() / 2];
        state.counters["max_ms"] = times.back();
    }
    Captured.Release(display);
    XCloseDisplay(display);
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

std::vector<Program> Programs() {
    // The game opens with a help page; Esc leaves it for the main menu.
    Program game{
        "rubavec", {RUBAVEC_BINARY_DIR "/rubavec"}, RUBAVEC_SOURCE_DIR "/data", {}, {XK_Escape}};
    if (const char* command = std::getenv("RUBAVEC_WINDOW_CMD")) {
        game.Args = Words(command);
        game.Directory.clear();
    }
    Program renderer = game;
    renderer.Name = "rubavec_renderer";
    renderer.Environment = {"RUBAVEC_PRESENT=renderer"};
    // DOSBox with its default settings, kept out of the user's own configuration.
    const std::string home = std::filesystem::temp_directory_path() / "rubavec-bench-dosbox";
    std::filesystem::create_directories(home);
    Program dosbox{"dosbox", {"dosbox"}, home, {"HOME=" + home}, {}};
    return {game, renderer, dosbox};
}

// The game playing its demo (the menu's item "o"), which draws the rolling die and the walking
// tokens all the time: the CPU of drawing and presenting. The same demo game every run, so that
// runs of two builds measure the same work.
Program Demo(const Program& game) {
    Program demo = game;
    demo.Args.push_back("--seed=1");
    demo.Keys = {XK_Escape, XK_o};
    return demo;
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* screen = std::getenv("BENCH_XVFB_SCREEN"); screen && !XvfbScreen.Open(screen)) {
        std::fprintf(stderr, "bench_window: cannot read the screen file %s\n", screen);
        return 1;
    }
    static const std::vector<Program> programs = Programs();
    for (const Program& program : programs) {
        benchmark::RegisterBenchmark(("StartToFirstFrame/" + program.Name).c_str(),
                                     StartToFirstFrame, program)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(9)
            ->ComputeStatistics(
                "min",
                [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark(("IdleCpu/" + program.Name).c_str(), IdleCpu, program)
            ->UseManualTime()
            ->Unit(benchmark::kSecond)
            ->Iterations(1);
    }
    benchmark::RegisterBenchmark("KeyLatency/rubavec", KeyLatency, programs.front())
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    static const Program demo = Demo(programs.front());
    // Waking a virtual processor costs more or less from one minute to the next: the demo is
    // measured three times, with the median and the extremes reported.
    benchmark::RegisterBenchmark("DemoCpu/rubavec", IdleCpu, demo)
        ->UseManualTime()
        ->Unit(benchmark::kSecond)
        ->Iterations(1)
        ->Repetitions(3)
        ->ComputeStatistics(
            "min",
            [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics(
            "max",
            [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
        ->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
