// Files the program writes: made beside their target and renamed over it, every write checked.
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/files.h"

namespace platform {

WriteFailureState WriteFailures;

Descriptor::Descriptor(Descriptor&& other) noexcept : Fd(std::exchange(other.Fd, -1)) {}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        if (Fd >= 0) close(Fd);
        Fd = std::exchange(other.Fd, -1);
    }
    return *this;
}

Descriptor::~Descriptor() {
    if (Fd >= 0) close(Fd);
}

namespace {

// A temporary name longer than this could pass the longest name a folder holds.
constexpr size_t MaxTemporaryStem = 200;

bool Fail(OutputFile& file, const std::string& reason) {
    if (file.Error.empty()) file.Error = reason;
    return false;
}

bool FailWith(OutputFile& file, int error) {
    return Fail(file, std::strerror(error));
}

// Pipes and devices such as a terminal or /dev/null are written where they are.
bool WrittenInPlace(const struct stat& info) {
    return S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode);
}

bool OpenInPlace(OutputFile& file) {
    // Not blocking: a pipe that nobody reads is refused at once instead of holding the program.
    const int fd = open(file.Path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return FailWith(file, errno);
    file.File = Descriptor(fd);
    struct stat info {};
    if (fstat(fd, &info) != 0 || !WrittenInPlace(info)) {
        file.File = Descriptor();
        return Fail(file, "not a regular file");
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return FailWith(file, errno);
    return true;
}

// A new file of a name nobody else has (O_CREAT | O_EXCL), with the mode a file the user
// creates gets.
bool OpenTemporary(OutputFile& file) {
    const size_t slash = file.Path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : file.Path.substr(0, slash + 1);
    const std::string name = file.Path.substr(slash == std::string::npos ? 0 : slash + 1);
    std::string temporary = folder + "." + name.substr(0, MaxTemporaryStem) + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return FailWith(file, errno);
    file.File = Descriptor(fd);
    file.Temporary = temporary;
    const mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd, 0666 & ~mask) != 0) return FailWith(file, errno);
    return true;
}

}  // namespace

bool CreateOutput(OutputFile& file, const std::string& path) {
    file = OutputFile{};
    file.Path = path;
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return FailWith(file, EISDIR);
        if (WrittenInPlace(info)) return OpenInPlace(file);
        if (!S_ISREG(info.st_mode)) return Fail(file, "not a regular file");
        // A file the user may not write stays so, though the folder would let it be replaced.
        if (access(path.c_str(), W_OK) != 0) return FailWith(file, errno);
    }
    return OpenTemporary(file);
}

bool WriteOutput(OutputFile& file, std::string_view bytes) {
    if (!file.Error.empty()) return false;
    if (file.File.Fd < 0) return FailWith(file, EBADF);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = write(file.File.Fd, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            const int error = count < 0 ? errno : ENOSPC;
            // Only a regular file can be cut; a pipe or a device keeps what it took.
            if (done > 0 && ftruncate(file.File.Fd, static_cast<off_t>(file.Written)) != 0) {
            }
            return FailWith(file, error);
        }
        done += static_cast<size_t>(count);
    }
    file.Written += bytes.size();
    return true;
}

bool PlaceOutput(OutputFile& file) {
    if (!file.Error.empty()) return false;
    if (file.Temporary.empty()) return true;
    if (std::rename(file.Temporary.c_str(), file.Path.c_str()) != 0) return FailWith(file, errno);
    file.Temporary.clear();
    return true;
}

bool CloseOutput(OutputFile& file) {
    if (file.File.Fd < 0 && file.Error.empty() && file.Temporary.empty() && file.Path.empty())
        return true;
    const int fd = std::exchange(file.File.Fd, -1);
    if (fd >= 0 && close(fd) != 0) FailWith(file, errno);
    PlaceOutput(file);
    if (!file.Temporary.empty()) unlink(file.Temporary.c_str());
    file.Temporary.clear();
    return file.Error.empty();
}

bool IsOpen(const OutputFile& file) {
    return file.File.Fd >= 0;
}

namespace {

// The folder resolved (every link and ".."), then the name; as given when the folder is not.
std::string Canonical(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    char resolved[PATH_MAX];
    if (!realpath(folder.c_str(), resolved)) return path;
    return std::string(resolved) + "/" + path.substr(slash == std::string::npos ? 0 : slash + 1);
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    const bool bothExist = stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0;
    if (bothExist)
        return S_ISREG(first.st_mode) && first.st_dev == second.st_dev &&
               first.st_ino == second.st_ino;
    return Canonical(a) == Canonical(b);
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& error) {
    OutputFile file;
    const bool written = CreateOutput(file, path) && WriteOutput(file, bytes);
    const bool closed = CloseOutput(file);
    error = file.Error;
    return written && closed;
}

void CountWriteFailure() {
    ++WriteFailures.Failures;
}

int ExitCodeAfterWrites(int code) {
    const bool normalEnd = code == 0 || code == 3;  // 3: the key script was used up
    return WriteFailures.Failures > 0 && normalEnd ? WriteFailedExitCode : code;
}

}  // namespace platform
