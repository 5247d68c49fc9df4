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
// The copy begins with a comment line for each file it was made from: device, inode, size and
// modification time, then the file's path. The copy is current while all of them are the same.
constexpr std::string_view StampMark = "# made from ";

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

// A file's identity and version ("device inode size mtime"; dashes when there is none): another
// file, or the same one written again, differs here.
std::string FileStamp(const std::string& path) {
    struct stat status = {};
    if (stat(path.c_str(), &status) != 0) return "- - - -";
    return std::to_string(status.st_dev) + " " + std::to_string(status.st_ino) + " " +
           std::to_string(status.st_size) + " " + std::to_string(status.st_mtim.tv_sec) + "." +
           std::to_string(status.st_mtim.tv_nsec);
}

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return in ? text.str() : std::string();
}

// The quoted file name of an include line ("include \"%L\""), or false.
bool IncludeName(std::string_view line, std::string_view& name) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos || line.substr(start, 7) != "include") return false;
    const size_t open = line.find('"', start + 7);
    if (open == std::string_view::npos) return false;
    const size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos) return false;
    name = line.substr(open + 1, close - open - 1);
    return true;
}

// An include's file name with Xlib's substitutions: %L the locale's system table, %S the
// system's locale folder, %H the home folder, %% a percent sign.
std::string IncludePath(std::string_view name, const std::string& localeTable,
                        const std::string& home) {
    std::string path;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '%' || i + 1 == name.size()) {
            path += name[i];
            continue;
        }
        switch (name[++i]) {
            case 'L':
                path += localeTable;
                break;
            case 'S':
                path += XlibLocales;
                break;
            case 'H':
                path += home;
                break;
            default:
                path += name[i];
        }
    }
    return path;
}

std::string Expanded(const fs::path& path, const std::string& localeTable, const std::string& home,
                     int depth, std::string* stamps) {
    // Stamped before it is read, so that a file replaced meanwhile makes the copy stale.
    if (stamps) *stamps += std::string(StampMark) + FileStamp(path) + " " + path.string() + "\n";
    const std::string table = ReadWhole(path);
    std::string expanded;
    std::string_view rest = table;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        std::string_view name;
        if (IncludeName(line, name)) {
            // Xlib stops at a few levels too; a table that includes itself ends here.
            if (depth < 4)
                expanded += Expanded(IncludePath(name, localeTable, home), localeTable, home,
                                     depth + 1, stamps);
            continue;
        }
        expanded.append(line);
        expanded += '\n';
    }
    return expanded;
}

}  // namespace

std::string ExpandedComposeTable(const std::string& path, const std::string& localeTable,
                                 const std::string& home, std::string* stamps) {
    return Expanded(path, localeTable, home, 0, stamps);
}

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

bool CopyIsCurrent(const std::string& copy) {
    std::ifstream in(copy, std::ios::binary);
    bool stamped = false;
    for (std::string line; std::getline(in, line) && line.rfind(StampMark, 0) == 0;) {
        // "dev inode size mtime path": the path is the rest of the line after four fields.
        size_t at = StampMark.size();
        for (int field = 0; field < 4 && at != std::string::npos; ++field)
            at = line.find(' ', at + 1);
        if (at == std::string::npos) return false;
        const std::string file = line.substr(at + 1);
        if (line.compare(StampMark.size(), at - StampMark.size(), FileStamp(file)) != 0)
            return false;
        stamped = true;
    }
    return stamped;
}

void UseGameComposeTable() {
    if (geteuid() != 0) return;  // Xlib keeps its own cache for everyone else
    const char* named = std::getenv("XCOMPOSEFILE");
    const char* home = std::getenv("HOME");
    if ((named && *named) || !home || !*home) return;
    std::error_code error;
    if (fs::exists(fs::path(home) / ".XCompose", error)) return;

    const std::string source = SystemComposeFile(XlibLocales, EnvironmentLocale());
    if (source.empty()) return;
    const char* cacheHome = std::getenv("XDG_CACHE_HOME");
    const fs::path folder =
        (cacheHome && *cacheHome ? fs::path(cacheHome) : fs::path(home) / ".cache") / "rubavec";
    // One copy for each system table and each version of the way the copy is made (the number
    // goes up whenever GameComposeTable keeps other lines or the stamps change form).
    constexpr int CopyFormat = 3;
    const fs::path copy = folder / ("Compose-" + std::to_string(CopyFormat) + "-" +
                                    std::to_string(std::hash<std::string>{}(source)));
    if (!CopyIsCurrent(copy)) {
        // The system table as Xlib reads it, its includes (the Czech table's is the whole
        // en_US one) taken in, so that no sequence of an included table is lost.
        std::string stamps;
        const std::string table = ExpandedComposeTable(source, source, home, &stamps);
        if (table.empty()) return;
        fs::create_directories(folder, error);
        const fs::path partial = copy.string() + ".part" + std::to_string(getpid());
        {
            std::ofstream out(partial, std::ios::binary);
            out << stamps << GameComposeTable(table);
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
