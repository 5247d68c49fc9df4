// The game server under load on the loopback: ROOMS rooms (50), each with four browsers
// simulated by clients of the protocol; in each room one presses a key every half a second
// (Down and Up in turn, which move the help's highlight) and the three others time the first
// change of the screen after it. Prints the key-to-screen latency in another browser (median,
// 99th percentile), a late joiner's first screen, the server's CPU and memory under the load
// (without the rooms' processes), and a room's CPU while nobody presses anything.
//   build/bench/bench_room_load [--rooms=N] [--seconds=S]
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/room_client.h"

namespace {

using namespace roomtest;
using Clock = std::chrono::steady_clock;

struct RoomLoad {
    std::string Id;
    std::atomic<int64_t> KeyAt{0};  // when the last key was sent, in microseconds
};

std::mutex Lock;
std::vector<double> Latencies;     // milliseconds
std::vector<double> FirstScreens;  // milliseconds
std::atomic<bool> Stop{false};
std::atomic<int> Ready{0};

int64_t Micros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
        .count();
}

// Seconds of CPU a process has used, user and system.
double CpuSeconds(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The largest resident set the process has had, in MB.
double PeakMegabytes(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(file, line))
        if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024;
    return 0;
}

// A browser that joins and times the screen; the first of a room presses keys.
void Browse(int port, RoomLoad& room, bool presses) {
    Client client;
    const auto joining = Clock::now();
    if (!client.Join(port, room.Id) || !client.ReceiveType(Type::Screen, 10s)) {
        std::cerr << "a client could not join\n";
        ++Ready;
        return;
    }
    {
        std::lock_guard<std::mutex> hold(Lock);
        FirstScreens.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - joining).count());
    }
    client.Drain(1s);
    ++Ready;
    int64_t seen = 0;
    bool down = true;
    while (!Stop) {
        if (presses) {
            room.KeyAt = Micros();
            client.Key(down ? "ArrowDown" : "ArrowUp", 0);
            down = !down;
            client.Drain(500ms);
            continue;
        }
        const auto message = client.Receive(100ms);
        if (client.Closed()) break;
        if (!message || message->Kind != Type::Band) continue;
        const int64_t key = room.KeyAt;
        if (key == 0 || key == seen) continue;
        seen = key;
        std::lock_guard<std::mutex> hold(Lock);
        Latencies.push_back(static_cast<double>(Micros() - key) / 1000);
    }
}

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(share * values.size()))];
}

}  // namespace

int main(int argc, char** argv) {
    int rooms = 50, seconds = 30;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.starts_with("--rooms=")) rooms = std::stoi(arg.substr(8));
        if (arg.starts_with("--seconds=")) seconds = std::stoi(arg.substr(10));
    }
    ServerProcess server({"--max-rooms=" + std::to_string(rooms)});
    if (!server.Running()) {
        std::cerr << "the server did not start\n";
        return 1;
    }
    std::vector<RoomLoad> load(rooms);
    for (RoomLoad& room : load) {
        room.Id = NewRoom(server.Port);
        if (room.Id.empty()) {
            std::cerr << "the server made no room\n";
            return 1;
        }
    }
    // The browsers come in; while the rooms start their games the server is not yet measured.
    std::vector<std::thread> browsers;
    for (RoomLoad& room : load)
        for (int b = 0; b < 4; ++b)
            browsers.emplace_back(Browse, server.Port, std::ref(room), b == 0);
    while (Ready < rooms * 4) std::this_thread::sleep_for(50ms);
    {
        std::lock_guard<std::mutex> hold(Lock);
        Latencies.clear();
    }
    const double cpuBefore = CpuSeconds(server.Pid);
    const auto started = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double serverCpu = (CpuSeconds(server.Pid) - cpuBefore) /
                             std::chrono::duration<double>(Clock::now() - started).count();
    const double serverMb = PeakMegabytes(server.Pid);

    // A late joiner in a room under way, then quiet: one room's CPU with nobody pressing.
    std::vector<double> late;
    for (int i = 0; i < 10; ++i) {
        Client client;
        const auto joining = Clock::now();
        if (client.Join(server.Port, load[i % rooms].Id) && client.ReceiveType(Type::Screen))
            late.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - joining).count());
    }
    Stop = true;
    for (std::thread& browser : browsers) browser.join();
    const std::vector<pid_t> roomPids = RoomProcesses(server);
    std::this_thread::sleep_for(2s);
    // Over all the rooms, since a clock tick is a tenth of a percent of ten seconds.
    double idle = 0;
    if (!roomPids.empty()) {
        double before = 0, after = 0;
        for (pid_t room : roomPids) before += CpuSeconds(room);
        std::this_thread::sleep_for(10s);
        for (pid_t room : roomPids) after += CpuSeconds(room);
        idle = (after - before) / 10 / static_cast<double>(roomPids.size());
    }

    std::lock_guard<std::mutex> hold(Lock);
    std::printf("%d rooms of 4 clients, %d s of keys (%zu changes timed)\n", rooms, seconds,
                Latencies.size());
    std::printf("key to screen in another client: median %.1f ms, 99th percentile %.1f ms\n",
                Percentile(Latencies, 0.5), Percentile(Latencies, 0.99));
    std::printf("first screen of a joining client: median %.1f ms, slowest %.1f ms\n",
                Percentile(FirstScreens, 0.5), Percentile(FirstScreens, 1));
    std::printf("late joiner's first screen mid-game: median %.1f ms, slowest %.1f ms\n",
                Percentile(late, 0.5), Percentile(late, 1));
    std::printf("server: %.1f%% of a core, at most %.1f MB resident (rooms not counted)\n",
                serverCpu * 100, serverMb);
    std::printf("a room idle with its clients gone: %.3f%% of a core (the mean of %zu)\n",
                idle * 100, roomPids.size());
    return 0;
}
