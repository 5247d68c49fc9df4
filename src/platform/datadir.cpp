/*
 * Finds the folder that holds the data files and keeps user-given names working after the program
 * has moved there. EnterDataDirectory tries the current directory first, then the installed one
 * reached from ProgramDirectory, and on a move records the old folder in StartFolder. UserPath and
 * StartedIn read that variable, where empty means no move is in effect, and LeaveDataDirectory
 * undoes the move. CanWriteLater stands apart and tests a path as given, relative to the current
 * directory.
 */
#include "platform/datadir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#ifndef RUBAVEC_DATA_FROM_BIN
#define RUBAVEC_DATA_FROM_BIN "../share/rubavec"
#endif

namespace platform {

namespace {

std::string StartFolder;  // set when the program changed its directory

// The folder is joined to each name as it stands, so it must be empty or end in a slash.
bool HoldsAll(const std::string& folder, std::initializer_list<std::string_view> files) {
    for (std::string_view file : files) {
        const std::string path = folder + std::string(file);
        struct stat info {};
        if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    }
    return true;
}

std::string CurrentFolder() {
    char path[PATH_MAX];
    return getcwd(path, sizeof path) ? std::string(path) : std::string();
}

}  // namespace

std::string ProgramDirectory() {
    char path[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "";
    const std::string program(path, static_cast<size_t>(length));
    const size_t slash = program.find_last_of('/');
    return slash == std::string::npos ? "" : program.substr(0, slash);
}

bool EnterDataDirectory(std::initializer_list<std::string_view> files) {
    if (HoldsAll("", files)) return false;
    const std::string program = ProgramDirectory();
    if (program.empty()) return false;
    // With the default setting, a program in /usr/bin gives /usr/bin/../share/rubavec/.
    const std::string data = program + "/" + RUBAVEC_DATA_FROM_BIN + "/";
    if (!HoldsAll(data, files)) return false;
    // The start folder must be read before chdir, and it is stored only once the move has
    // succeeded; without it there would be no way back, so no move is made.
    const std::string start = CurrentFolder();
    if (start.empty() || chdir(data.c_str()) != 0) return false;
    StartFolder = start;
    return true;
}

// Should the start folder be gone, names given by the user are still taken from it.
void LeaveDataDirectory() {
    if (!StartFolder.empty() && chdir(StartFolder.c_str()) == 0) StartFolder.clear();
}

std::string UserPath(const std::string& name) {
    if (StartFolder.empty() || name.empty() || name.front() == '/') return name;
    return StartFolder + "/" + name;
}

std::string StartedIn() {
    return StartFolder.empty() ? CurrentFolder() : StartFolder;
}

bool CanWriteLater(const std::string& path, std::string& error) {
    const size_t slash = path.find_last_of('/');
    // The folder part of "out.txt" is ".", of "/out.txt" is "/", and of "a/b.txt" is "a".
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    struct stat info {};
    int reason = 0;
    // An existing pipe or device needs only its own write permission, while a path that cannot be
    // looked up is judged by its folder.
    if (stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            reason = EISDIR;
        else if (access(path.c_str(), W_OK) != 0)
            reason = errno;
        // A file is written beside its place and renamed there: its folder must take it.
        else if (S_ISREG(info.st_mode) && access(folder.c_str(), W_OK | X_OK) != 0)
            reason = errno;
    } else if (stat(folder.c_str(), &info) != 0) {
        reason = errno;
    } else if (!S_ISDIR(info.st_mode)) {
        // For "notes.txt/out", where notes.txt is a plain file, the reason comes from here.
        reason = ENOTDIR;
    } else if (access(folder.c_str(), W_OK | X_OK) != 0) {
        reason = errno;
    }
    if (reason == 0) return true;
    error = std::strerror(reason);
    return false;
}

}  // namespace platform
