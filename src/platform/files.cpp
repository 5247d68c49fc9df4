#include "platform/files.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/codepage.h"

namespace platform {

namespace {

uint16_t Pending = 0;

bool Failed() {
    return Pending != 0;
}

// Checks that the file is open; sets code 103 when it is not.
bool IsOpen(const DosFile& file) {
    if (file.Handle) return true;
    Pending = ioFileNotOpen;
    return false;
}

// The name as the operating system spells it: UTF-8, with slashes between directories.
std::string OsName(std::string_view dosName) {
    std::string name = ToUtf8(dosName);
    for (char& ch : name)
        if (ch == '\\') ch = '/';
    return name;
}

// The code DOS gives for a file that cannot be opened: a missing directory is 3, a missing
// file in an existing directory is 2.
uint16_t OpenErrorCode(const std::string& name, int error) {
    if (error == EACCES || error == EISDIR || error == EPERM) return ioAccessDenied;
    if (error == ENOTDIR) return ioPathNotFound;
    if (error != ENOENT) return ioAccessDenied;
    const size_t slash = name.find_last_of('/');
    if (slash == std::string::npos) return ioFileNotFound;
    const std::string directory = slash == 0 ? "/" : name.substr(0, slash);
    struct stat info {};
    const bool exists = stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    return exists ? ioFileNotFound : ioPathNotFound;
}

}  // namespace

void Assign(DosFile& file, std::string_view name) {
    file.Handle.reset();
    file.Name = name;
}

void Reset(DosFile& file) {
    if (Failed()) return;
    file.Handle.reset();
    const std::string name = OsName(file.Name);
    struct stat info {};
    // Only plain files are data files: a directory, a pipe or a device (which could block the
    // open or never end) is refused as DOS refused a directory.
    if (stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        Pending = ioAccessDenied;
        return;
    }
    errno = 0;
    file.Handle.reset(std::fopen(name.c_str(), "rb"));
    if (!file.Handle) Pending = OpenErrorCode(name, errno);
}

void Close(DosFile& file) {
    if (Failed() || !IsOpen(file)) return;
    file.Handle.reset();
}

uint32_t FileSize(DosFile& file) {
    if (Failed() || !IsOpen(file)) return 0;
    struct stat info {};
    if (fstat(fileno(file.Handle.get()), &info) != 0) {
        Pending = ioReadError;
        return 0;
    }
    return static_cast<uint32_t>(info.st_size);
}

void Seek(DosFile& file, uint32_t position) {
    if (Failed() || !IsOpen(file)) return;
    if (std::fseek(file.Handle.get(), static_cast<long>(position), SEEK_SET) != 0)
        Pending = ioReadError;
}

void BlockRead(DosFile& file, void* buffer, uint16_t count) {
    if (Failed() || !IsOpen(file)) return;
    if (std::fread(buffer, 1, count, file.Handle.get()) != count) Pending = ioReadError;
}

uint16_t BlockReadSome(DosFile& file, void* buffer, uint16_t count) {
    if (Failed() || !IsOpen(file)) return 0;
    const size_t read = std::fread(buffer, 1, count, file.Handle.get());
    if (read < count && std::ferror(file.Handle.get())) Pending = ioReadError;
    return static_cast<uint16_t>(read);
}

uint16_t IOResult() {
    const uint16_t code = Pending;
    Pending = 0;
    return code;
}

}  // namespace platform
