// A scratch folder for each test: tests of one program run side by side, and other checkouts
// run the same tests at the same time, so no two tests may share a file.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <string>

namespace scratch {

struct FolderState {
    std::filesystem::path Folder;  // the running test's, once it asked for it
    bool Made = false;
};
inline FolderState State;

// The folder goes when its test has passed; a failed test's stays to be looked at, and is
// emptied when the test runs again.
class Cleaner : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { State = FolderState{}; }
    void OnTestEnd(const ::testing::TestInfo& test) override {
        std::error_code error;
        if (State.Made && !test.result()->Failed())
            std::filesystem::remove_all(State.Folder, error);
        State = FolderState{};
    }
};
inline const bool CleanerInstalled =
    (::testing::UnitTest::GetInstance()->listeners().Append(new Cleaner), true);

// The running test's own folder, empty when the test first asks for it: named for the process
// and the test (rubavec-PID-SUITE.NAME under the temporary folder).
inline std::filesystem::path Folder() {
    if (State.Made) return State.Folder;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "suite";
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.') c = '_';
    State.Folder = std::filesystem::temp_directory_path() /
                   ("rubavec-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(State.Folder);
    std::filesystem::create_directories(State.Folder);
    State.Made = test != nullptr;
    return State.Folder;
}

}  // namespace scratch
