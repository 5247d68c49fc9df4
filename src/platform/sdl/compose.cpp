#include "platform/sdl/compose.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/codepage.h"

namespace platform::sdl {

namespace {

namespace fs = std::filesystem;

constexpr const char* XlibLocales = "/usr/share/X11/locale";

// The quoted result of a sequence line ("<dead_caron> <c> : "č" ccaron"), or false.
bool Result(std::string_view line, std::string_view& result) {
    if (line.find_first_not_of(" \t") == std::string_view::npos) return false;
    if (line[line.find_first_not_of(" \t")] != '<') return false;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    const size_t open = line.find('"', colon);
    if (open == std::string_view::npos) return false;
    const size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos) return false;
    result = line.substr(open + 1, close - open - 1);
    return true;
}

// The locale the input method opens in, as SDL sets it from the environment.
std::string_view EnvironmentLocale() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return "C";
}

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return in ? text.str() : std::string();
}

}  // namespace

std::string GameComposeTable(std::string_view table) {
    std::string kept;
    while (!table.empty()) {
        const size_t end = table.find('\n');
        const std::string_view line = table.substr(0, end);
        table.remove_prefix(end == std::string_view::npos ? table.size() : end + 1);
        std::string_view result;
        if (!Result(line, result) || result.find('\\') != std::string_view::npos) continue;
        size_t i = 0;
        char32_t c = 0;
        if (!DecodeUtf8(result, i, c) || i != result.size() || codepage_detail::Encode(c) < 0)
            continue;
        kept.append(line);
        kept += '\n';
    }
    return kept;
}

std::string SystemComposeFile(const std::string& localeDirectory, std::string_view locale) {
    std::istringstream dir(ReadWhole(fs::path(localeDirectory) / "compose.dir"));
    for (std::string line; std::getline(dir, line);) {
        std::istringstream fields(line);
        std::string file, name;
        if (!(fields >> file >> name) || file[0] == '#') continue;
        if (name.back() == ':') name.pop_back();
        if (name == locale) return (fs::path(localeDirectory) / file).string();
    }
    return "";
}

void UseGameComposeTable() {
    if (geteuid() != 0) return;  // Xlib keeps its own cache for everyone else
    const char* named = std::getenv("XCOMPOSEFILE");
    const char* home = std::getenv("HOME");
    if ((named && *named) || !home || !*home) return;
    std::error_code error;
    if (fs::exists(fs::path(home) / ".XCompose", error)) return;

    const std::string source = SystemComposeFile(XlibLocales, EnvironmentLocale());
    struct stat info {};
    if (source.empty() || stat(source.c_str(), &info) != 0) return;
    const char* cacheHome = std::getenv("XDG_CACHE_HOME");
    const fs::path folder =
        (cacheHome && *cacheHome ? fs::path(cacheHome) : fs::path(home) / ".cache") / "rubavec";
    // One copy for each version of the system's table.
    const fs::path copy =
        folder / ("Compose-" + std::to_string(std::hash<std::string>{}(source)) + "-" +
                  std::to_string(info.st_size) + "-" + std::to_string(info.st_mtime));
    if (!fs::exists(copy, error)) {
        const std::string table = ReadWhole(source);
        if (table.empty()) return;
        fs::create_directories(folder, error);
        const fs::path partial = copy.string() + ".part" + std::to_string(getpid());
        {
            std::ofstream out(partial, std::ios::binary);
            out << GameComposeTable(table);
            if (!out) {
                fs::remove(partial, error);
                return;
            }
        }
        fs::rename(partial, copy, error);
        if (error) {
            fs::remove(partial, error);
            return;
        }
    }
    setenv("XCOMPOSEFILE", copy.c_str(), 1);
}

}  // namespace platform::sdl
