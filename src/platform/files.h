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

}  // namespace platform
