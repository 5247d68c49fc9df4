#include "platform/sdl/compose.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/codepage.h"
#include "platform/files.h"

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

namespace {

// The line after the stamps: a hash of the kept lines that follow it and their length, so that
// a copy changed since it was written is not trusted.
constexpr std::string_view KeptMark = "# kept ";

// FNV-1a, 64 bits: the same for the same text on every machine and build.
uint64_t TextHash(std::string_view text) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string KeptLine(std::string_view kept) {
    return std::string(KeptMark) + std::to_string(TextHash(kept)) + " " +
           std::to_string(kept.size()) + "\n";
}

// The whole of a regular file at path, not through a link; false when there is none.
bool ReadRegularFile(const std::string& path, std::string& text) {
    const Descriptor file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat status = {};
    if (file.Fd < 0 || fstat(file.Fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
    text.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t count = read(file.Fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return false;
        if (count == 0) return true;
        text.append(buffer, static_cast<size_t>(count));
    }
}

// Whether every stamp line names a file that is as it was; rest is left at the line after them.
bool StampsHold(std::string_view& rest) {
    bool stamped = false;
    while (rest.substr(0, StampMark.size()) == StampMark) {
        const size_t end = rest.find('\n');
        if (end == std::string_view::npos) return false;
        const std::string line(rest.substr(0, end));
        rest.remove_prefix(end + 1);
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

// A cache folder the running user alone can write to: made if missing, refused when it is a
// link, another user's, or open to the group or everyone (others could plant files in it).
Descriptor OpenCacheFolder(const fs::path& folder) {
    mkdir(folder.parent_path().c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    Descriptor directory(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status = {};
    if (directory.Fd < 0 || fstat(directory.Fd, &status) != 0 || status.st_uid != geteuid() ||
        (status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return Descriptor();
    return directory;
}

// Writes text as name in the folder: a new file of a name nobody can have planted (O_EXCL,
// never through a link), renamed over name when complete.
bool WriteCopy(const Descriptor& folder, const std::string& name, std::string_view text) {
    std::random_device random;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::string partial =
            name + ".part" + std::to_string(getpid()) + "-" + std::to_string(random());
        const Descriptor file(openat(folder.Fd, partial.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (file.Fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t count = write(file.Fd, text.data() + done, text.size() - done);
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) break;
            done += static_cast<size_t>(count);
        }
        if (done == text.size() &&
            renameat(folder.Fd, partial.c_str(), folder.Fd, name.c_str()) == 0)
            return true;
        unlinkat(folder.Fd, partial.c_str(), 0);
        return false;
    }
    return false;
}

}  // namespace

std::string ComposeCopyText(const std::string& stamps, std::string_view kept) {
    return stamps + KeptLine(kept) + std::string(kept);
}

bool CopyIsCurrent(const std::string& copy) {
    std::string text;
    if (!ReadRegularFile(copy, text)) return false;
    std::string_view rest = text;
    if (!StampsHold(rest)) return false;
    const size_t end = rest.find('\n');
    if (end == std::string_view::npos) return false;
    const std::string_view kept = rest.substr(end + 1);
    return rest.substr(0, end + 1) == KeptLine(kept);
}

std::string PrepareComposeCopy(const std::string& source, const std::string& folder,
                               const std::string& home) {
    const Descriptor directory = OpenCacheFolder(folder);
    if (directory.Fd < 0) return "";
    // One copy for each system table and each version of the way the copy is made (the number
    // goes up whenever GameComposeTable keeps other lines or the copy's first lines change form).
    constexpr int CopyFormat = 4;
    const std::string name =
        "Compose-" + std::to_string(CopyFormat) + "-" + std::to_string(TextHash(source));
    const std::string copy = (fs::path(folder) / name).string();
    if (CopyIsCurrent(copy)) return copy;
    // The system table as Xlib reads it, its includes (the Czech table's is the whole en_US one)
    // taken in, so that no sequence of an included table is lost.
    std::string stamps;
    const std::string table = ExpandedComposeTable(source, source, home, &stamps);
    if (table.empty()) return "";
    if (!WriteCopy(directory, name, ComposeCopyText(stamps, GameComposeTable(table)))) return "";
    return copy;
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
    // Anything missing, unsafe or failing leaves Xlib to read the desktop's own table.
    const std::string copy = PrepareComposeCopy(source, folder.string(), home);
    if (!copy.empty()) setenv("XCOMPOSEFILE", copy.c_str(), 1);
}

}  // namespace platform::sdl
