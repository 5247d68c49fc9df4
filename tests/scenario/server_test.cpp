// The game server run as a program: rooms shared by several clients that speak the browsers'
// protocol, the refusals a page shows, and hostile clients that must not harm a room.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "harness.h"
#include "support/room_client.h"
#include "support/scratch.h"

namespace {

using namespace roomtest;
using platform::net::MessageOf;
using platform::net::Reason;

Message Hello(uint16_t version = platform::net::ProtocolVersion) {
    Message hello = MessageOf(Type::Hello);
    hello.Version = version;
    return hello;
}

// The two have drawn what a second brought, from the same messages.
void Settle(Client& a, Client& b) {
    a.Drain(1s);
    b.Drain(200ms);
    ASSERT_TRUE(InStep(a, b));
}

// A client in the room with the whole screen drawn, its presence line read.
void Enter(Client& client, int port, const std::string& room) {
    ASSERT_TRUE(client.Join(port, room));
    ASSERT_TRUE(client.ReceiveType(Type::Screen));
    client.Drain(1s);
}

// The room still plays: a key from the client (Esc out of the first screen's help, or F1
// into it) changes the screen it is sent.
void ExpectPlays(Client& client, const std::string& code = "Escape", uint32_t character = 27) {
    const std::vector<uint8_t> before = client.Pixels;
    client.Key(code, character);
    client.Drain(1s);
    EXPECT_FALSE(client.Closed());
    EXPECT_NE(client.Pixels, before) << "the room did not answer " << code;
}

TEST(Server, ClientsInOneRoomShareTheGame) {
    ServerProcess server({"--seed=3"});
    ASSERT_TRUE(server.Running());
    const std::string room = NewRoom(server.Port);
    ASSERT_EQ(room.size(), 22u);

    Client first, second;
    ASSERT_TRUE(first.Join(server.Port, room));
    const auto alone = first.ReceiveType(Type::Presence);
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->Connected, 1);
    EXPECT_EQ(alone->Change, 1);
    const auto screen = first.ReceiveType(Type::Screen);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->Width, 640);
    EXPECT_EQ(screen->Height, 480);
    first.Drain(1s);

    // A late joiner gets the whole screen as it is now; the first hears of it.
    ASSERT_TRUE(second.Join(server.Port, room));
    ASSERT_TRUE(second.ReceiveType(Type::Screen));
    const auto joined = first.ReceiveType(Type::Presence);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->Connected, 2);
    EXPECT_EQ(joined->Change, 1);
    Settle(first, second);
    EXPECT_EQ(first.Pixels, second.Pixels);

    // Keys from either reach the one game, and both see what they did. Both keys lead to a
    // screen that stands still (the menu, the help), so the two copies can be compared.
    for (Client* typing : {&second, &first}) {
        const std::vector<uint8_t> before = first.Pixels;
        typing->Key(typing == &second ? "Escape" : "F1", typing == &second ? 27 : 0);
        Settle(first, second);
        EXPECT_NE(first.Pixels, before);
        EXPECT_EQ(first.Pixels, second.Pixels);
    }

    second.Disconnect();
    const auto left = first.ReceiveType(Type::Presence);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->Connected, 1);
    EXPECT_EQ(left->Change, -1);
}

TEST(Server, RefusalsNameTheirReason) {
    ServerProcess server({"--max-rooms=1"});
    ASSERT_TRUE(server.Running());
    const std::string room = NewRoom(server.Port);
    ASSERT_FALSE(room.empty());

    struct Case {
        std::string Room;
        uint16_t Version;
        Reason Why;
    };
    for (const Case& c :
         {Case{"AAAAAAAAAAAAAAAAAAAAAA", platform::net::ProtocolVersion, Reason::NoRoom},
          Case{room, platform::net::ProtocolVersion + 1, Reason::OldVersion}}) {
        Client client;
        ASSERT_TRUE(client.Connect(server.Port, c.Room));
        client.Send(Hello(c.Version));
        const auto refused = client.Receive();
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->Kind, Type::Refused);
        EXPECT_EQ(refused->Why, c.Why);
    }

    // Eight are let in, the ninth is told the room is full.
    std::vector<Client> clients(9);
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(clients[i].Join(server.Port, room)) << i;
    ASSERT_TRUE(clients[8].Connect(server.Port, room));
    clients[8].Send(Hello());
    const auto full = clients[8].Receive();
    ASSERT_TRUE(full);
    EXPECT_EQ(full->Kind, Type::Refused);
    EXPECT_EQ(full->Why, Reason::RoomFull);

    // At its room limit the server says so on the page it answers with.
    const HttpReply limit =
        Request(server.Port, "/new/BBBBBBBBBBBBBBBBBBBBBB", "adapter=vga&sound=1");
    EXPECT_EQ(limit.Status, 503);
    EXPECT_NE(limit.Body.find("Server už hostí tolik her, kolik smí."), std::string::npos);
}

TEST(Server, PagesAndFilesOnlyFromThePage) {
    ServerProcess server;
    ASSERT_TRUE(server.Running());
    struct Case {
        std::string Target;
        int Status;
        std::string Holds;
    };
    for (const Case& c : {Case{"/", 200, "Nová hra"}, Case{"/page.js", 200, "Rubavec"},
                          Case{"/r/AAAAAAAAAAAAAAAAAAAAAA", 200, "page.js"},
                          Case{"/r/page.js", 200, "Rubavec"}, Case{"/../../etc/passwd", 404, ""},
                          Case{"/r/../../etc/passwd", 404, ""}, Case{"/%2e%2e/etc/passwd", 404, ""},
                          Case{"/RUBAVEC.HLP", 404, ""}, Case{"/nothing", 404, "není"}}) {
        const HttpReply reply = Request(server.Port, c.Target);
        EXPECT_EQ(reply.Status, c.Status) << c.Target;
        EXPECT_NE(reply.Body.find(c.Holds), std::string::npos) << c.Target;
    }
    // A room comes only with a known adapter, and only from the server's own page.
    const std::string id = "/new/CCCCCCCCCCCCCCCCCCCCCC";
    EXPECT_EQ(Request(server.Port, id, "adapter=cga&sound=1").Status, 400);
    EXPECT_EQ(Request(server.Port, id, "adapter=../../bin/sh").Status, 400);
    EXPECT_EQ(Request(server.Port, id, "adapter=vga", "http://elsewhere.example").Status, 403);
    EXPECT_EQ(Request(server.Port, "/new", "adapter=vga", "http://elsewhere.example").Status, 403);
    EXPECT_EQ(Request(server.Port, "/new/short", "adapter=vga").Status, 405);
    // The form's first step gives a fresh address each time; a room's address is taken once.
    const HttpReply first = Request(server.Port, "/new", "adapter=vga");
    EXPECT_EQ(first.Status, 307);
    EXPECT_NE(first.Location, Request(server.Port, "/new", "adapter=vga").Location);
    EXPECT_EQ(Request(server.Port, first.Location, "adapter=vga").Status, 303);
    EXPECT_EQ(Request(server.Port, first.Location, "adapter=vga").Status, 409);
}

TEST(Server, HostileClientsLeaveTheRoomPlaying) {
    ServerProcess server;
    ASSERT_TRUE(server.Running());
    const std::string room = NewRoom(server.Port);
    Client player;
    Enter(player, server.Port, room);

    // A WebSocket from another site's page is refused at the handshake.
    for (const std::string origin : {"http://elsewhere.example", "null", "http://127.0.0.1"}) {
        Client foreign;
        EXPECT_FALSE(foreign.Connect(server.Port, room, origin)) << origin;
    }

    struct Case {
        std::string What;
        std::vector<uint8_t> Bytes;
        bool Binary = true;
        int Repeat = 1;
    };
    const std::vector<uint8_t> motion = platform::net::EncodeMessage(MessageOf(Type::Motion));
    const std::vector<Case> cases = {
        {"an unknown type", {0x7F}},
        {"a truncated key", {0x02, 0x00, 0x0D}},
        {"a key with a code that is not a word", {0x02, 0, 13, 0, 0, 0, 4, '.', '.', '/', 'x'}},
        {"a screen from a browser", platform::net::EncodeMessage(MessageOf(Type::Screen))},
        {"a second hello", platform::net::EncodeMessage(Hello())},
        {"a text frame", {'h', 'i'}, false},
        {"an oversized message", std::vector<uint8_t>(100000, 0x03)},
        {"a flood of motion", motion, true, 5000},
    };
    for (const Case& c : cases) {
        Client hostile;
        ASSERT_TRUE(hostile.Join(server.Port, room)) << c.What;
        for (int i = 0; i < c.Repeat && !hostile.Closed(); ++i)
            hostile.SendBytes(c.Bytes, c.Binary);
        // The server ends the connection: reading comes to its end.
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (!hostile.Closed() && std::chrono::steady_clock::now() < until)
            hostile.Receive(100ms);
        EXPECT_TRUE(hostile.Closed()) << c.What;
        player.Drain(200ms);
    }
    ExpectPlays(player);
}

TEST(Server, AnEmptyRoomEndsAfterItsTime) {
    ServerProcess server({"--room-time=1"});
    ASSERT_TRUE(server.Running());
    const std::string room = NewRoom(server.Port);
    {
        Client client;
        Enter(client, server.Port, room);
        // While someone is in it, the room stays past its time.
        client.Drain(1500ms);
        ExpectPlays(client);
    }
    std::this_thread::sleep_for(2500ms);
    Client late;
    ASSERT_TRUE(late.Connect(server.Port, room));
    late.Send(Hello());
    const auto refused = late.Receive();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Kind, Type::Refused);
    EXPECT_EQ(refused->Why, Reason::NoRoom);
}

TEST(Server, ARoomThatHangsOrDiesTakesNoOtherWithIt) {
    ServerProcess server;
    ASSERT_TRUE(server.Running());
    Client stuck, playing;
    Enter(stuck, server.Port, NewRoom(server.Port));
    const std::vector<pid_t> first = RoomProcesses(server);
    ASSERT_EQ(first.size(), 1u);
    Enter(playing, server.Port, NewRoom(server.Port));

    // A room that stops reading its input holds up nobody, however much is typed into it.
    kill(first[0], SIGSTOP);
    for (int i = 0; i < 400; ++i) stuck.Key("ArrowDown", 0);
    ExpectPlays(playing);

    // A room that dies ends for its browsers, with how it ended.
    kill(first[0], SIGKILL);
    kill(first[0], SIGCONT);
    const auto end = stuck.ReceiveType(Type::End, 10s);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->ExitCode, 128 + SIGKILL);
    ExpectPlays(playing, "F1", 0);
}

// The first tones a client is sent in the first seconds of the demo.
std::vector<std::pair<uint16_t, uint32_t>> DemoTones(Client& client) {
    std::vector<std::pair<uint16_t, uint32_t>> tones;
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < until && tones.size() < 12)
        if (const auto message = client.Receive(100ms); message && message->Kind == Type::Tone)
            tones.emplace_back(message->Hz, message->At);
    return tones;
}

TEST(Server, TheSpeakerReachesEveryBrowserOnlyWithSound) {
    ServerProcess server({"--seed=1"});
    ASSERT_TRUE(server.Running());
    const std::string loud = NewRoom(server.Port), quiet = NewRoom(server.Port, "vga", false);
    Client first, second, silent;
    Enter(first, server.Port, loud);
    Enter(second, server.Port, loud);
    Enter(silent, server.Port, quiet);
    // Out of the help, then the demo, in both rooms.
    for (Client* client : {&first, &silent}) {
        client->Key("Escape", 27);
        client->Key("KeyO", 'o');
    }
    const auto heard = DemoTones(first);
    ASSERT_GE(heard.size(), 4u);
    EXPECT_GT(heard[0].first, 0);
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end(),
                               [](const auto& a, const auto& b) { return a.second < b.second; }));
    const auto alsoHeard = DemoTones(second);
    EXPECT_EQ(std::vector(alsoHeard.begin(),
                          alsoHeard.begin() + std::min(alsoHeard.size(), heard.size())),
              std::vector(heard.begin(), heard.begin() + std::min(alsoHeard.size(), heard.size())));
    EXPECT_TRUE(DemoTones(silent).empty());
}

TEST(Server, TheEndOfTheGameReachesEveryone) {
    ServerProcess server;
    ASSERT_TRUE(server.Running());
    const std::string room = NewRoom(server.Port);
    Client first, second;
    Enter(first, server.Port, room);
    Enter(second, server.Port, room);
    // Out of the help, then Ukončení and Ano.
    first.Key("Escape", 27);
    first.Key("KeyU", 'u');
    first.Key("KeyA", 'a');
    for (Client* client : {&first, &second}) {
        const auto end = client->ReceiveType(Type::End, 10s);
        ASSERT_TRUE(end);
        EXPECT_EQ(end->ExitCode, 0);
    }
}

// The program without the server's library beside it: --serve says why it cannot serve, and
// the game itself still plays.
TEST(Server, WithoutItsLibraryServingIsRefusedWithTheReason) {
    const std::filesystem::path program = scratch::Folder() / "rubavec";
    std::filesystem::copy_file(std::filesystem::path(RUBAVEC_BINARY_DIR) / "rubavec", program);
    scenario::Game serve;
    serve.Binary = program;
    serve.Options = {"--serve=127.0.0.1:0"};
    const scenario::Run refused = scenario::Play(serve);
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_NE(refused.Errors.find("the game server could not be loaded"), std::string::npos)
        << refused.Errors;
    EXPECT_NE(refused.Errors.find("rubavec-net.so"), std::string::npos) << refused.Errors;

    scenario::Game game;
    game.Binary = program;
    game.Keys = "Esc";
    EXPECT_EQ(scenario::Play(game).ExitCode, 3);
}

}  // namespace
