// DOS-style file access: files of bytes and a pending I/O result code. As in the old run time,
// an operation is skipped while a code is pending, until IOResult has read it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

struct DosFile {
    std::string Name;
    std::FILE* Handle = nullptr;
};

// I/O result codes used here.
enum : uint16_t {
    ioFileNotFound = 2,
    ioPathNotFound = 3,
    ioAccessDenied = 5,
    ioReadError = 100,
    ioFileNotOpen = 103,
};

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
