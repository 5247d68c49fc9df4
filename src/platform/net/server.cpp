// The server's HTTP side: the page's files, the front page with "Nová hra", new rooms, and the
// WebSocket upgrades that take browsers into rooms.
#include "platform/net/server.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/datadir.h"
#include "platform/graph.h"
#include "platform/net/server_internal.h"
#include "platform/options.h"

#ifndef RUBAVEC_DATA_FROM_BIN
// The path is taken from the program's own folder, as FindPageFolder joins it there; a build with
// another layout defines its own value and this one is skipped.
#define RUBAVEC_DATA_FROM_BIN "../share/rubavec"
#endif

namespace platform::net {

namespace {

// A request whose header or body passes its limit fails in the read, so HttpSession::Read drops
// the connection without an answer. The body limit has to hold the new-game form, whose fields are
// single words.
constexpr size_t MaxHeader = 8 * 1024;
constexpr size_t MaxBody = 1024;
// 8 << 20 is 8,388,608 bytes. A larger file is left out when the folder is read, so a request for
// it gets the not-found page.
constexpr size_t MaxPageFile = 8 << 20;
constexpr std::chrono::seconds RequestTime{30};

// The content type is settled once, when the file is read, and goes out with the body on each
// request for it.
struct PageFile {
    std::string Type;
    std::string Body;
};
// The page's files, read when the server starts: requests name them, never a path.
using PageFiles = std::map<std::string, PageFile>;

// The match is on the end of the name and minds case; ".js" does not catch "x.json", which ends in
// other letters. The type has to be right because Reply sends nosniff, under which a browser
// refuses a script or style sheet of the wrong type.
std::string ContentType(const std::string& name) {
    const auto ends = [&](std::string_view suffix) { return name.ends_with(suffix); };
    if (ends(".html")) return "text/html; charset=utf-8";
    if (ends(".js")) return "text/javascript; charset=utf-8";
    if (ends(".css")) return "text/css; charset=utf-8";
    if (ends(".json") || ends(".webmanifest")) return "application/manifest+json";
    if (ends(".png")) return "image/png";
    if (ends(".svg")) return "image/svg+xml";
    if (ends(".wasm")) return "application/wasm";
    return "application/octet-stream";
}

// The plain files of the folder, named as below under (the page's icons are in icons/).
bool ReadFolder(const std::string& folder, const std::string& under, PageFiles& files) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = under + entry->d_name;
        const std::string path = folder + "/" + entry->d_name;
        struct stat info {};
        // The leading dot covers "." and ".." as well as hidden files. stat follows links, so a
        // link to a plain file is read like the file itself, while folders are skipped: icons/
        // gets a call of its own.
        if (entry->d_name[0] == '.' || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
            static_cast<size_t>(info.st_size) > MaxPageFile)
            continue;
        std::ifstream in(path, std::ios::binary);
        std::ostringstream body;
        body << in.rdbuf();
        files[name] = {ContentType(name), body.str()};
    }
    closedir(dir);
    return true;
}

bool ReadPageFiles(const std::string& folder, PageFiles& files) {
    // The result is dropped on purpose: the server starts without an icons folder. The four files
    // checked next are the ones it will not start without.
    ReadFolder(folder + "/icons", "icons/", files);
    return ReadFolder(folder, "", files) && files.count("index.html") && files.count("page.js") &&
           files.count("room.js") && files.count("lobby.html");
}

// A short page of the server's own, for a request it cannot answer as asked.
std::string MessagePage(std::string_view line) {
    // The line goes into the HTML as it is, with no escaping, so callers must pass fixed text and
    // nothing taken from a request.
    return "<!DOCTYPE html>\n<html lang=\"cs\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>Rubavec</title></head><body style=\"background:#000;color:#ccc;"
           "font:18px sans-serif;padding:2em\"><p>" +
           std::string(line) + "</p><p><a style=\"color:#fff\" href=\"/\">Nová hra</a></p>" +
           "</body></html>\n";
}

// The value of one field of a form (the fields are plain words; nothing is decoded).
std::string FormField(std::string_view body, std::string_view name) {
    // Walks the fields between the '&' signs. For "sound" in "adapter=vga&sound=1" the first field
    // ends at 11 and does not match; the next starts at 12, has '=' right after the name, and
    // gives "1". The first of two equal names wins, and a missing field looks the same as an empty
    // one.
    size_t at = 0;
    while (at <= body.size()) {
        size_t end = body.find('&', at);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view field = body.substr(at, end - at);
        if (field.size() > name.size() && field.starts_with(name) && field[name.size()] == '=')
            return std::string(field.substr(name.size() + 1));
        // After the last field end is the body's size, so at passes it and the loop ends; an empty
        // body is looked at once, as one empty field.
        at = end + 1;
    }
    return {};
}

// The adapter's name comes from the form and is handed on to Rooms::Create, so it must equal one
// of these words exactly; an empty or missing field is refused too.
bool RoomAdapter(const std::string& name) {
    for (std::string_view allowed : {"vga", "ega", "ega64", "egamono", "herc", "mcga"})
        if (name == allowed) return true;
    return false;
}

class Server;

// One HTTP connection: requests one after another, or its upgrade to a room's WebSocket.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
  public:
    // The session must be made with make_shared, since its handlers call shared_from_this. Nobody
    // else keeps it: the pending read or write holds the only reference, and the session goes when
    // neither is left.
    HttpSession(asio::ip::tcp::socket&& socket, Server& server)
        : stream_(std::move(socket)), server_(server) {}
    void Read();

  private:
    void OnRequest();
    void Answer(http::response<http::string_body> response);

    // Moved into the Browser when an upgrade is accepted; the session must not touch it after
    // that.
    beast::tcp_stream stream_;
    // Kept from one request to the next, because a read may already have taken in the first bytes
    // of the following request.
    beast::flat_buffer buffer_;
    // A parser serves a single message, so Read builds a fresh one in place each time.
    std::optional<http::request_parser<http::string_body>> parser_;
    Server& server_;
};

class Server {
  public:
    // Rooms keeps a reference to the settings, not a copy, so the caller's settings must outlive
    // the server.
    Server(asio::io_context& context, const ServerSettings& settings, PageFiles files)
        : acceptor_(context),
          pause_(context),
          rooms_(context, settings),
          files_(std::move(files)) {}

    bool Listen(const ServerSettings& settings, std::string& error);
    // Ends the rooms; the server stops once they have ended.
    void Stop() {
        beast::error_code ignored;
        // Closing the acceptor aborts the pending accept, whose handler then returns without
        // starting another; cancelling the pause does the same when the server is waiting to
        // retry.
        acceptor_.close(ignored);
        pause_.cancel();
        rooms_.EndAll();
    }
    // The address really bound: with port 0 in the settings, the system's choice shows up here.
    asio::ip::tcp::endpoint Endpoint() const { return acceptor_.local_endpoint(); }
    http::response<http::string_body> Respond(const http::request<http::string_body>& request);
    // The request's target when it is a room's WebSocket from the server's own page; else the
    // response that refuses it.
    std::optional<http::response<http::string_body>> Upgrade(
        beast::tcp_stream& stream, http::request<http::string_body>& request);

  private:
    void Accept();
    http::response<http::string_body> NewRoom(const http::request<http::string_body>& request,
                                              const std::string& id);

    asio::ip::tcp::acceptor acceptor_;
    // The wait between a failed accept and the next try.
    asio::steady_timer pause_;
    Rooms rooms_;
    PageFiles files_;
};

// One turn of the connection: Read, OnRequest, Answer, and back to Read while the connection is
// kept alive.
void HttpSession::Read() {
    parser_.emplace();
    parser_->header_limit(MaxHeader);
    parser_->body_limit(MaxBody);
    // Set anew for each request, this deadline also limits how long an idle kept-alive connection
    // stays open. Answer sets none of its own, so the response is written under the same one.
    stream_.expires_after(RequestTime);
    http::async_read(
        stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code error, size_t) {
            // The browser closing the connection, the deadline and a malformed or oversized
            // request all end here, with no response sent.
            if (error) {
                beast::error_code ignored;
                self->stream_.socket().shutdown(asio::socket_base::shutdown_both, ignored);
                return;
            }
            self->OnRequest();
        });
}

void HttpSession::OnRequest() {
    http::request<http::string_body> request = parser_->release();
    if (websocket::is_upgrade(request)) {
        // A refusal is answered like any other request and the connection may go on. Without one
        // the stream now belongs to a Browser, so no new read is started and the session ends when
        // this handler returns.
        if (auto refusal = server_.Upgrade(stream_, request)) Answer(std::move(*refusal));
        return;
    }
    Answer(server_.Respond(request));
}

void HttpSession::Answer(http::response<http::string_body> response) {
    // async_write only refers to the response, so the handler holds it until the last byte is out;
    // a local one would be gone as soon as Answer returned.
    auto shared = std::make_shared<http::response<http::string_body>>(std::move(response));
    http::async_write(
        stream_, *shared, [self = shared_from_this(), shared](beast::error_code error, size_t) {
            if (error || !shared->keep_alive()) {
                beast::error_code ignored;
                // Only the sending side is shut, so the browser sees the end of the response after
                // all of its bytes.
                self->stream_.socket().shutdown(asio::socket_base::shutdown_send, ignored);
                return;
            }
            self->Read();
        });
}

http::response<http::string_body> Reply(const http::request<http::string_body>& request,
                                        http::status status, const std::string& type,
                                        std::string body) {
    http::response<http::string_body> response{status, request.version()};
    response.set(http::field::server, "rubavec");
    response.set(http::field::content_type, type);
    response.set(http::field::cache_control, "no-cache");
    response.set("X-Content-Type-Options", "nosniff");
    // A room's address is its key: no page of it names it to another site (and the server's
    // own pages keep their Origin, which no-referrer would make "null").
    response.set("Referrer-Policy", "same-origin");
    // The client's wish is copied into the response, and Answer reads it back from there to decide
    // whether to read another request.
    response.keep_alive(request.keep_alive());
    response.body() = std::move(body);
    // Sets Content-Length from the body, so it must come after the body is in place and before a
    // HEAD response loses it: HEAD then states the length that GET would send.
    response.prepare_payload();
    if (request.method() == http::verb::head) response.body().clear();
    return response;
}

http::response<http::string_body> Page(const http::request<http::string_body>& request,
                                       http::status status, std::string_view line) {
    return Reply(request, status, "text/html; charset=utf-8", MessagePage(line));
}

bool Server::Listen(const ServerSettings& settings, std::string& error) {
    beast::error_code code;
    const auto address = asio::ip::make_address(settings.Address, code);
    if (code) {
        error = "'" + settings.Address + "' is not an IP address";
        return false;
    }
    // std::stoi throws on text that is not a number, so the port must be one that
    // ParseListenAddress accepted, or the default.
    const int port = std::stoi(settings.Port);
    const asio::ip::tcp::endpoint endpoint(address, static_cast<uint16_t>(port));
    // Each step runs only if the ones before it succeeded, so code still holds the first failure
    // when the message is made.
    acceptor_.open(endpoint.protocol(), code);
    if (!code) acceptor_.set_option(asio::socket_base::reuse_address(true), code);
    if (!code) acceptor_.bind(endpoint, code);
    if (!code) acceptor_.listen(asio::socket_base::max_listen_connections, code);
    if (code) {
        error =
            "cannot listen on " + settings.Address + ":" + settings.Port + ": " + code.message();
        return false;
    }
    Accept();
    return true;
}

void Server::Accept() {
    // The handler keeps a bare pointer to the server, which must therefore live for as long as the
    // context runs.
    acceptor_.async_accept([this](beast::error_code error, asio::ip::tcp::socket socket) {
        if (error == asio::error::operation_aborted) return;
        if (!error) {
            // Small messages go at once: a screen behind a presence line would otherwise wait
            // for the browser's delayed acknowledgement (40 ms).
            beast::error_code ignored;
            socket.set_option(asio::ip::tcp::no_delay(true), ignored);
            std::make_shared<HttpSession>(std::move(socket), *this)->Read();
            return Accept();
        }
        // Out of descriptors, say: the connections that end make room, so the next accept
        // waits a moment rather than failing again at once, round and round.
        pause_.expires_after(std::chrono::milliseconds(100));
        // Stop cancels this wait, which arrives as an error and ends the accepting.
        pause_.async_wait([this](beast::error_code waited) {
            if (!waited) Accept();
        });
    });
}

http::response<http::string_body> Server::Respond(const http::request<http::string_body>& request) {
    std::string_view target = View(request.target());
    // Drops the query. Without a '?' find gives npos, and substr then keeps the whole target.
    target = target.substr(0, target.find('?'));
    if (request.method() == http::verb::post) {
        if (target == "/new") return NewRoom(request, "");
        if (target.starts_with("/new/") && IsRoomId(target.substr(5)))
            return NewRoom(request, std::string(target.substr(5)));
        return Page(request, http::status::method_not_allowed, "Tento požadavek server nezná.");
    }
    if (request.method() != http::verb::get && request.method() != http::verb::head)
        return Page(request, http::status::method_not_allowed, "Tento požadavek server nezná.");
    // The front page, a room's page (the game's own page), or one of the page's files, also
    // as seen from a room's address.
    std::string name;
    if (target == "/") {
        name = "lobby.html";
    } else if (target.starts_with("/r/") && IsRoomId(target.substr(3))) {
        name = "index.html";
    } else if (target.starts_with("/r/")) {
        // A page at "/r/ID" resolves its relative links against "/r/", so "page.js" is asked for
        // as "/r/page.js" and becomes "page.js" again here.
        name = target.substr(3);
        // The page's source in a room is the room's connection, not the program.
        if (name == "program.js") name = "room.js";
    } else {
        name = target.substr(1);
    }
    // The name is only a key into the files read at the start, so a ".." in it reaches nothing on
    // the disk.
    const auto file = files_.find(name);
    if (name.empty() || file == files_.end())
        return Page(request, http::status::not_found, "Taková stránka tu není.");
    return Reply(request, http::status::ok, file->second.Type, file->second.Body);
}

bool SameOriginRequest(const http::request<http::string_body>& request) {
    // A request without an Origin passes here, whereas Upgrade insists on one. An Origin that is
    // present must match the Host, and a missing Host then counts as no match.
    const auto origin = request.find(http::field::origin);
    return origin == request.end() ||
           SameOrigin(View(origin->value()), View(request[http::field::host]));
}

// A new room takes two steps: /new gives the room its address, to which the form is sent
// again (a 307 keeps it a POST), and /new/ID starts the room. Behind a proxy that sends each
// room's requests to one server by its address, the room is started where it will be played.
http::response<http::string_body> Server::NewRoom(const http::request<http::string_body>& request,
                                                  const std::string& id) {
    if (!SameOriginRequest(request))
        return Page(request, http::status::forbidden, "Hru lze založit jen z této stránky.");
    if (id.empty()) {
        http::response<http::string_body> response =
            Reply(request, http::status::temporary_redirect, "text/plain; charset=utf-8", "");
        // The form is not looked at yet, since it comes again with the second step. The new
        // address is not reserved either; the check with Find there catches one already in use.
        response.set(http::field::location, "/new/" + NewRoomId());
        return response;
    }
    const std::string adapter = FormField(request.body(), "adapter");
    // Anything but "1" means no sound, including a form without the field.
    const bool sound = FormField(request.body(), "sound") == "1";
    if (!RoomAdapter(adapter))
        return Page(request, http::status::bad_request, "Takový grafický adaptér server nenabízí.");
    // Asked before Create, which gives null both at the limit and when the process fails to start,
    // so that each case gets its own message.
    if (rooms_.Full())
        return Page(request, http::status::service_unavailable,
                    "Server už hostí tolik her, kolik smí. Zkuste to prosím později.");
    if (rooms_.Find(id))
        return Page(request, http::status::conflict, "Hra s touto adresou už běží.");
    const std::shared_ptr<Room> room = rooms_.Create(id, adapter, sound);
    if (!room)
        return Page(request, http::status::internal_server_error, "Hru se nepodařilo spustit.");
    http::response<http::string_body> response =
        Reply(request, http::status::see_other, "text/plain; charset=utf-8", "");
    response.set(http::field::location, "/r/" + room->Id);
    return response;
}

std::optional<http::response<http::string_body>> Server::Upgrade(
    beast::tcp_stream& stream, http::request<http::string_body>& request) {
    std::string_view target = View(request.target());
    target = target.substr(0, target.find('?'));
    // Only the form of the address is checked; the id goes to the Browser without asking whether
    // its room exists.
    if (!target.starts_with("/r/") || !IsRoomId(target.substr(3)))
        return Page(request, http::status::not_found, "Taková stránka tu není.");
    const auto origin = request.find(http::field::origin);
    if (origin == request.end() ||
        !SameOrigin(View(origin->value()), View(request[http::field::host])))
        return Page(request, http::status::forbidden, "Do hry se vstupuje jen z její stránky.");
    // target looks into the request's own text, so the id is copied into a string before the
    // request is moved away.
    std::make_shared<Browser>(std::move(stream), rooms_, std::string(target.substr(3)))
        ->Start(std::move(request));
    return std::nullopt;
}

}  // namespace

bool SameOrigin(std::string_view origin, std::string_view host) {
    if (host.empty()) return false;
    for (std::string_view scheme : {"http://", "https://"})
        if (origin.size() == scheme.size() + host.size() && origin.starts_with(scheme) &&
            origin.substr(scheme.size()) == host)
            return true;
    return false;
}

bool ParseListenAddress(const std::string& text, ServerSettings& settings) {
    // The last colon splits the text, since an IPv6 address has colons of its own: "[::1]:8080"
    // splits at index 5 into "[::1]" and "8080", and the brackets come off below.
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon + 1 == text.size()) return false;
    std::string address = text.substr(0, colon);
    const std::string port = text.substr(colon + 1);
    if (address.size() >= 2 && address.front() == '[' && address.back() == ']')
        address = address.substr(1, address.size() - 2);
    // The order matters: std::stoi is reached only with one to five digits, so it can neither
    // throw nor overflow. "65535" passes and "65536" does not; "0" passes and leaves the choice of
    // port to the system.
    if (address.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string::npos || std::stoi(port) > 65535)
        return false;
    beast::error_code code;
    asio::ip::make_address(address, code);
    if (code) return false;
    // Written only after every check, so a refused text leaves the settings as they were.
    settings.Address = address;
    settings.Port = port;
    return true;
}

int Serve(const ServerSettings& settings) {
    PageFiles files;
    // The files are held in memory from here on, so a change on the disk shows only after a
    // restart.
    if (!ReadPageFiles(settings.PageFolder, files)) {
        std::cerr << "rubavec: the page's files are not in '" << settings.PageFolder << "'\n";
        return 2;
    }
    // A write to a pipe or socket whose other end has gone then fails with an error instead of
    // killing the server and every room with it.
    signal(SIGPIPE, SIG_IGN);
    asio::io_context context;
    Server server(context, settings, std::move(files));
    std::string error;
    if (!server.Listen(settings, error)) {
        std::cerr << "rubavec: " << error << "\n";
        return 2;
    }
    // Taken from the socket rather than the settings, so the printed port is the real one even
    // when 0 was asked for. An IPv6 address needs its brackets back to stand in a URL.
    const auto endpoint = server.Endpoint();
    const std::string host = endpoint.address().is_v6() ? "[" + endpoint.address().to_string() + "]"
                                                        : endpoint.address().to_string();
    std::cout << "serving http://" << host << ":" << endpoint.port() << "/" << std::endl;
    // Interrupted, the server ends its rooms and gives them a moment to go.
    asio::signal_set signals(context, SIGINT, SIGTERM);
    asio::steady_timer last(context);
    // The lambdas refer to locals of Serve, which stay alive because context.run() returns before
    // they go.
    signals.async_wait([&](beast::error_code, int) {
        server.Stop();
        last.expires_after(std::chrono::seconds(2));
        // Two seconds is the longest wait: the context is stopped then even if some room has not
        // ended.
        last.async_wait([&](beast::error_code) { context.stop(); });
    });
    context.run();
    return 0;
}

}  // namespace platform::net

namespace platform::net {

namespace {

// False for a missing path and for a folder alike; a relative path is taken from the current
// folder.
bool IsFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The running program, started again for each room.
std::string ProgramPath() {
    char path[PATH_MAX];
    // readlink writes no closing zero, so the string is built from the length it returns. On
    // failure the path is empty.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

std::string FindPageFolder() {
    const std::string program = ProgramDirectory();
    // The folder beside the program comes first, so a build uses its own page even where another
    // is installed. lobby.html alone marks a page folder; ReadPageFiles checks the rest.
    for (const std::string& folder :
         {program + "/page", program + "/" + RUBAVEC_DATA_FROM_BIN + "/page"})
        if (IsFile(folder + "/lobby.html")) return folder;
    // With neither found, this one is returned all the same, and Serve names it in its error
    // message.
    return program + "/page";
}

}  // namespace

int ServeFromOptions() {
    ServerSettings settings;
    if (!Settings.Serve->empty() && !ParseListenAddress(*Settings.Serve, settings)) {
        std::cerr << "rubavec: bad value '" << *Settings.Serve
                  << "' for '--serve': an IP address and a port, such as 127.0.0.1:8080\n";
        return 2;
    }
    settings.RoomTime = std::chrono::seconds(Settings.RoomTime);
    settings.MaxRooms = Settings.MaxRooms;
    settings.Seed = Settings.Seed;
    settings.PageFolder = FindPageFolder();
    settings.Program = ProgramPath();
    EnterDataDirectory({"RUBAVEC.HLP", "FONTCS.EGA"});
    // Both names are relative, so this check has to follow the call that enters the data folder.
    if (!IsFile("RUBAVEC.HLP") || !IsFile("FONTCS.EGA")) {
        std::cerr << "rubavec: the rooms need RUBAVEC.HLP and FONTCS.EGA in the current folder\n";
        return 2;
    }
    // Serve returns only when the server is done, so the local settings last as long as the rooms
    // that refer to them.
    return Serve(settings);
}

}  // namespace platform::net
