// DOS-style file access: files of bytes and a pending I/O result code. As in the old run time,
// an operation is skipped while a code is pending, until IOResult has read it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

struct FileCloser {
    void operator()(std::FILE* handle) const { std::fclose(handle); }
};

// A file variable. It closes itself when it goes away, so a file left open on an error path
// is not lost.
struct DosFile {
    std::string Name;  // as assigned, in Kamenický
    std::unique_ptr<std::FILE, FileCloser> Handle;
};

// I/O result codes used here.
enum : uint16_t {
    ioFileNotFound = 2,
    ioPathNotFound = 3,
    ioAccessDenied = 5,
    ioReadError = 100,
    ioFileNotOpen = 103,
};

// Names are DOS names in Kamenický; a backslash separates directories.
void Assign(DosFile& file, std::string_view name);
void Reset(DosFile& file);  // open for reading, record size 1
void Close(DosFile& file);
uint32_t FileSize(DosFile& file);
void Seek(DosFile& file, uint32_t position);
// Reads exactly count bytes; a short read sets code 100.
void BlockRead(DosFile& file, void* buffer, uint16_t count);
// Reads up to count bytes and returns how many were read.
uint16_t BlockReadSome(DosFile& file, void* buffer, uint16_t count);
uint16_t IOResult();  // the pending code, cleared by reading

// A file descriptor that closes itself when it goes away.
struct Descriptor {
    int Fd = -1;
    Descriptor() = default;
    explicit Descriptor(int fd) : Fd(fd) {}
    Descriptor(Descriptor&& other) noexcept;
    Descriptor& operator=(Descriptor&& other) noexcept;
    ~Descriptor();
};

// A file the program writes (a screenshot, a record, a key recording, a cache). It is made
// afresh under a temporary name beside its target, with O_EXCL, so that no link planted at the
// target is followed and no file is half-written in its place, and it is renamed over the
// target when complete. A target that is a pipe or a character device (a terminal, /dev/null)
// is written in place, and nothing is ever removed there; a folder or another kind of file is
// refused.
struct OutputFile {
    std::string Path;       // the target
    std::string Temporary;  // the file written, until it is renamed over the target
    Descriptor File;
    uint64_t Written = 0;  // bytes written so far
    std::string Error;     // why the first step that failed failed; "" while all went well
};

// Opens the temporary file beside the target (or the target itself, for a pipe or a device).
bool CreateOutput(OutputFile& file, const std::string& path);
// Writes all of bytes; after a failure it writes nothing more. A file growing line by line
// keeps only its whole lines: a line written in part is cut off again where the file can be.
bool WriteOutput(OutputFile& file, std::string_view bytes);
// Renames the temporary file over the target; the file stays open for more writes, so a file
// that grows while the program runs can be read at its place meanwhile.
bool PlaceOutput(OutputFile& file);
// Closes the file, first putting it in place; a temporary file not put in place is removed.
// False when any step failed, with the reason in Error.
bool CloseOutput(OutputFile& file);
bool IsOpen(const OutputFile& file);

// The whole of bytes as the file at path, by the steps above; false with the reason in error,
// and the target is then as it was.
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& error);
// Whether two names are one regular file (or would be, once made): the same file when both
// exist, else the same name in the same folder with every link resolved. A pipe or a device
// may be named twice: it is written in place, and /dev/null takes anything.
bool SameFile(const std::string& a, const std::string& b);

// Files that could not be written in full during the run, each said on standard error where
// it failed. The run's exit code reports them: see ExitCodeAfterWrites.
struct WriteFailureState {
    int Failures = 0;
};
extern WriteFailureState WriteFailures;
void CountWriteFailure();
// A run that would end with 0 (or with its key script used up, 3) ends with 5 when a file
// could not be written; other codes stay as they are.
constexpr int WriteFailedExitCode = 5;
int ExitCodeAfterWrites(int code);

}  // namespace platform
