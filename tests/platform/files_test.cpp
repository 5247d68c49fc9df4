/*
 * Runs the DOS-style file calls against real entries in a scratch folder: a ten-byte file, a
 * subfolder, a pipe and two symbolic links. A test assigns a name to a DosFile, opens it with
 * Reset and asks IOResult how that went. Failures are kept as one pending code that belongs to no
 * particular file. Reading the code clears it, and until then later operations are skipped, so the
 * order of calls and checks matters.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/codepage.h"
#include "platform/reset.h"
#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;
using platform::operator""_k;

class Files : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::ResetMachine();
        Dir = scratch::Folder();
        fs::create_directories(Dir / "sub");
        // Each byte is the digit of its own offset, so the bytes read show where the read began.
        std::ofstream(Dir / "data.bin", std::ios::binary) << "0123456789";
        std::ofstream(Dir / "sub" / "žluť.txt", std::ios::binary) << "ok";
        ::mkfifo((Dir / "pipe").c_str(), 0600);
        fs::create_symlink("/dev/zero", Dir / "zero");
        fs::create_symlink(Dir / "data.bin", Dir / "link.bin");
    }
    // Takes a code the test left pending, which would otherwise make the next test's operations be
    // skipped.
    void TearDown() override { platform::IOResult(); }
    std::string Name(const std::string& relative) const { return (Dir / relative).string(); }
    fs::path Dir;
};

TEST_F(Files, ReadsSizeSeeksAndBlocks) {
    platform::DosFile file;
    platform::Assign(file, Name("data.bin"));
    platform::Reset(file);
    ASSERT_EQ(platform::IOResult(), 0);
    EXPECT_EQ(platform::FileSize(file), 10u);
    char buffer[4] = {};
    platform::Seek(file, 6);
    platform::BlockRead(file, buffer, 4);
    EXPECT_EQ(platform::IOResult(), 0);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    // Only two bytes remain from offset 8. BlockReadSome returns that count and leaves no code,
    // while BlockRead treats a short read as an error.
    platform::Seek(file, 8);
    EXPECT_EQ(platform::BlockReadSome(file, buffer, 4), 2);
    EXPECT_EQ(platform::IOResult(), 0);
    platform::Close(file);
    EXPECT_EQ(platform::IOResult(), 0);

    platform::Assign(file, Name("link.bin"));  // a link to a plain file is that file
    platform::Reset(file);
    EXPECT_EQ(platform::IOResult(), 0);
    EXPECT_EQ(platform::FileSize(file), 10u);
    platform::Close(file);
}

TEST_F(Files, OpenFailuresGiveTheDosCodes) {
    struct Case {
        std::string name;
        uint16_t code;
    };
    // A missing last part of the name gives ioFileNotFound; a missing folder, or a plain file used
    // as one, gives ioPathNotFound.
    const Case cases[] = {
        {Name("missing.bin"), platform::ioFileNotFound},
        {Name("nodir/data.bin"), platform::ioPathNotFound},
        {Name("data.bin/x"), platform::ioPathNotFound},
        {Name("sub"), platform::ioAccessDenied},
        {Name("pipe"), platform::ioAccessDenied},  // would block the open
        {Name("zero"), platform::ioAccessDenied},  // a device that never ends
        {"", platform::ioFileNotFound},
    };
    for (const Case& c : cases) {
        platform::DosFile file;
        platform::Assign(file, c.name);
        platform::Reset(file);
        EXPECT_EQ(platform::IOResult(), c.code) << c.name;
        EXPECT_FALSE(file.Handle) << c.name;
    }
}

TEST_F(Files, DosNamesAreKamenickyWithBackslashes) {
    platform::DosFile file;
    // Only the last separator is a backslash and only the last name has Kamenicky bytes; both must
    // be converted to reach the UTF-8 name made in SetUp.
    platform::Assign(file, Name("sub") + std::string("\\žluť.txt"_k));
    platform::Reset(file);
    ASSERT_EQ(platform::IOResult(), 0);
    char buffer[2];
    platform::BlockRead(file, buffer, 2);
    EXPECT_EQ(platform::IOResult(), 0);
    EXPECT_EQ(std::string(buffer, 2), "ok");
}

TEST_F(Files, ShortReadSetsCodeAndLaterOperationsWaitForIOResult) {
    platform::DosFile file;
    platform::Assign(file, Name("data.bin"));
    platform::Reset(file);
    char buffer[16] = {};
    platform::BlockRead(file, buffer, 16);  // only 10 bytes
    platform::Seek(file, 2);                // skipped: a code is pending
    platform::BlockRead(file, buffer, 1);   // skipped
    // The short read still delivered its ten bytes. Had the Seek and the second read run, this
    // would be '2'.
    EXPECT_EQ(buffer[0], '0');
    // FileSize is held back as well, giving 0 instead of 10.
    EXPECT_EQ(platform::FileSize(file), 0u);
    EXPECT_EQ(platform::IOResult(), platform::ioReadError);
    EXPECT_EQ(platform::IOResult(), 0);  // reading cleared it
    platform::Seek(file, 2);
    platform::BlockRead(file, buffer, 1);
    EXPECT_EQ(platform::IOResult(), 0);
    EXPECT_EQ(buffer[0], '2');
}

TEST_F(Files, OperationsOnAClosedFileGiveNotOpen) {
    platform::DosFile file;
    platform::Assign(file, Name("data.bin"));
    char byte;
    for (int operation = 0; operation < 4; ++operation) {
        if (operation == 0) platform::Close(file);
        if (operation == 1) platform::FileSize(file);
        if (operation == 2) platform::Seek(file, 0);
        if (operation == 3) platform::BlockRead(file, &byte, 1);
        // Reading the code here also clears it, so each operation has to set its own.
        EXPECT_EQ(platform::IOResult(), platform::ioFileNotOpen) << operation;
    }
    platform::Assign(file, Name("missing.bin"));
    platform::Reset(file);
    platform::Assign(file, Name("data.bin"));
    platform::Reset(file);  // skipped: the failed open is still pending
    EXPECT_FALSE(file.Handle);
    EXPECT_EQ(platform::IOResult(), platform::ioFileNotFound);
}

}  // namespace
