// The nginx configuration of packaging/server/ in front of two game servers, on the loopback:
// each room lives on one of them and is played through nginx, WebSocket and all.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "support/room_client.h"

extern char** environ;

namespace {

using namespace roomtest;
namespace fs = std::filesystem;

constexpr const char* Nginx = "/usr/sbin/nginx";

// A port nobody listens on now.
int FreePort() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(probe, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    close(probe);
    return ntohs(address.sin_port);
}

// The packaged configuration on the loopback without TLS: the same maps, upstream and
// location, the plain port in place of the TLS one and the two servers' ports in the upstream.
std::string LoopbackConfiguration(int port, int first, int second) {
    std::ifstream file(RUBAVEC_SOURCE_DIR "/packaging/server/nginx.conf");
    std::stringstream text;
    text << file.rdbuf();
    std::string conf = text.str();
    // The redirecting server on port 80 is left out; the TLS one listens on the test's port.
    conf = std::regex_replace(conf, std::regex("server \\{\\n    listen 80;[^}]*\\}\\n"), "");
    conf = std::regex_replace(conf, std::regex("    listen \\[::\\]:443 ssl http2;\\n"), "");
    conf = std::regex_replace(conf, std::regex("listen 443 ssl http2;"),
                              "listen 127.0.0.1:" + std::to_string(port) + ";");
    conf = std::regex_replace(conf, std::regex("    ssl_[a-z_]+ [^;]+;\\n"), "");
    conf = std::regex_replace(conf, std::regex("127\\.0\\.0\\.1:8081"),
                              "127.0.0.1:" + std::to_string(first));
    conf = std::regex_replace(conf, std::regex("127\\.0\\.0\\.1:8082"),
                              "127.0.0.1:" + std::to_string(second));
    return conf;
}

// nginx in the foreground with a scratch prefix; ended with the object.
class NginxProcess {
  public:
    NginxProcess(const fs::path& prefix, const std::string& site) : prefix_(prefix) {
        fs::create_directories(prefix / "logs");
        std::ofstream(prefix / "rubavec.conf") << site;
        std::ofstream main(prefix / "nginx.conf");
        if (geteuid() == 0) main << "user root;\n";
        main << "error_log " << (prefix / "logs/error.log").string() << ";\n"
             << "pid " << (prefix / "nginx.pid").string() << ";\n"
             << "events {}\nhttp {\n    access_log off;\n"
             << "    include " << (prefix / "rubavec.conf").string() << ";\n}\n";
        std::vector<std::string> args = {Nginx,    "-p", prefix.string(), "-c", "nginx.conf", "-e",
                                         "stderr", "-g", "daemon off;"};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, Nginx, nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    }
    ~NginxProcess() {
        if (pid_ <= 0) return;
        kill(pid_, SIGQUIT);
        int status = 0;
        waitpid(pid_, &status, 0);
        fs::remove_all(prefix_);
    }
    bool Started() const { return pid_ > 0; }

  private:
    fs::path prefix_;
    pid_t pid_ = -1;
};

// Whether a server hosts the room: it lets a client in.
bool Hosts(int port, const std::string& room) {
    Client client;
    return client.Join(port, room);
}

TEST(Proxy, RoomsLiveOnOneServerEachAndPlayThroughNginx) {
    if (access(Nginx, X_OK) != 0) GTEST_SKIP() << "nginx is not installed";
    ServerProcess first, second;
    ASSERT_TRUE(first.Running() && second.Running());
    const int port = FreePort();
    const fs::path prefix = fs::temp_directory_path() / ("rubavec-nginx-" + std::to_string(port));
    NginxProcess nginx(prefix, LoopbackConfiguration(port, first.Port, second.Port));
    ASSERT_TRUE(nginx.Started());
    // nginx is up when it answers the front page.
    HttpReply front;
    for (int i = 0; i < 100 && front.Status != 200; ++i) {
        std::this_thread::sleep_for(50ms);
        front = Request(port, "/");
    }
    ASSERT_EQ(front.Status, 200);
    EXPECT_NE(front.Body.find("Nová hra"), std::string::npos);

    // Rooms made through nginx: each on exactly one server, both servers with some.
    std::vector<std::string> rooms;
    int onFirst = 0;
    for (int i = 0; i < 12; ++i) {
        const std::string room = NewRoom(port);
        ASSERT_FALSE(room.empty()) << i;
        rooms.push_back(room);
        const bool a = Hosts(first.Port, room), b = Hosts(second.Port, room);
        EXPECT_NE(a, b) << room;
        onFirst += a;
    }
    EXPECT_GT(onFirst, 0);
    EXPECT_LT(onFirst, 12);

    // A room is played through nginx: the screen comes, a key changes it, and another browser
    // through nginx sees the same.
    Client player, watcher;
    ASSERT_TRUE(player.Join(port, rooms.front()));
    ASSERT_TRUE(player.ReceiveType(Type::Screen));
    ASSERT_TRUE(watcher.Join(port, rooms.front()));
    ASSERT_TRUE(watcher.ReceiveType(Type::Screen));
    player.Drain(1s);
    const std::vector<uint8_t> before = player.Pixels;
    player.Key("Escape", 27);
    player.Drain(1s);
    watcher.Drain(200ms);
    ASSERT_TRUE(InStep(player, watcher));
    EXPECT_NE(player.Pixels, before);
    EXPECT_EQ(player.Pixels, watcher.Pixels);
}

}  // namespace
