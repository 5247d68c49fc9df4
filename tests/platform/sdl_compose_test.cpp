#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sdl/compose.h"
#include "support/scratch.h"

namespace platform::sdl {
namespace {

TEST(SdlCompose, TheGameTableKeepsTheSequencesOfCharactersTheGameReceives) {
    // Of the sequences, the euro sign, the two-character result and the escaped double quote must
    // go, and so must the comment, include and blank lines. Both dead keys and Multi_key can start
    // a sequence that is kept.
    const std::string table =
        "# comment\n"
        "include \"%L\"\n"
        "<dead_caron> <c>\t\t\t: \"\xC4\x8D\"\tU010D # C WITH CARON\n"
        "<Multi_key> <apostrophe> <e>\t: \"\xC3\xA9\"\teacute\n"
        "<dead_abovering> <u> : \"\xC5\xAF\" uring\n"
        "<Multi_key> <C> <equal>\t\t: \"\xE2\x82\xAC\"\tEuroSign # no code\n"
        "<Multi_key> <f> <f>\t: \"ff\"\n"
        "<Multi_key> <quotedbl> <quotedbl> : \"\\\"\" quotedbl\n"
        "<dead_acute> <space> : \"'\" apostrophe\n"
        "   \n";
    // Kept lines come through byte for byte, with their tabs, key names and trailing comments, in
    // their original order.
    EXPECT_EQ(GameComposeTable(table),
              "<dead_caron> <c>\t\t\t: \"\xC4\x8D\"\tU010D # C WITH CARON\n"
              "<Multi_key> <apostrophe> <e>\t: \"\xC3\xA9\"\teacute\n"
              "<dead_abovering> <u> : \"\xC5\xAF\" uring\n"
              "<dead_acute> <space> : \"'\" apostrophe\n");
}

TEST(SdlCompose, TheSystemTableIsTheOneComposeDirNamesForTheLocale) {
    const std::filesystem::path dir = scratch::Folder();
    std::ofstream(dir / "compose.dir") << "# comment\n"
                                          "iso8859-2/Compose\t\tcs_CZ.ISO8859-2:\n"
                                          "en_US.UTF-8/Compose\t\tcs_CZ.UTF-8\n"
                                          "el_GR.UTF-8/Compose\t\tel_GR.UTF-8\n";
    EXPECT_EQ(SystemComposeFile(dir.string(), "cs_CZ.UTF-8"),
              (dir / "en_US.UTF-8/Compose").string());
    EXPECT_EQ(SystemComposeFile(dir.string(), "cs_CZ.ISO8859-2"),
              (dir / "iso8859-2/Compose").string());
    EXPECT_EQ(SystemComposeFile(dir.string(), "cs_CZ"), "");
    EXPECT_EQ(SystemComposeFile((dir / "none").string(), "cs_CZ.UTF-8"), "");
}

// The Czech system table is an include of the whole en_US one and a few overrides: the
// included sequences (the dead caron's among them) come first, in order, then the overrides.
TEST(SdlCompose, IncludedTablesAreTakenIn) {
    const std::filesystem::path dir = scratch::Folder();
    std::ofstream(dir / "base") << "<dead_caron> <c> : \"\xC4\x8D\"\n";
    std::ofstream(dir / "home") << "<Multi_key> <e> : \"\xC3\xA9\"\n";
    std::ofstream(dir / "Compose") << "# Czech\n"
                                      "include \""
                                   << (dir / "base").string()
                                   << "\"\n"
                                      "  include \"%H/home\"\n"
                                      "include \"%L\"  # itself: stops after a few levels\n"
                                      "<dead_caron> <u> : \"\xC5\xAF\"\n";
    const std::string table =
        ExpandedComposeTable((dir / "Compose").string(), (dir / "Compose").string(), dir.string());
    const std::string once = "<dead_caron> <c> : \"\xC4\x8D\"\n<Multi_key> <e> : \"\xC3\xA9\"\n";
    EXPECT_EQ(table.rfind("# Czech\n" + once, 0), 0u) << table;
    const std::string last = "\n<dead_caron> <u> : \"\xC5\xAF\"\n";
    ASSERT_GT(table.size(), last.size());
    EXPECT_EQ(table.substr(table.size() - last.size()), last);
    EXPECT_EQ(table.find("include"), std::string::npos);
    EXPECT_EQ(ExpandedComposeTable((dir / "none").string(), "", ""), "");
}

// A start checks the copy by the stamps it begins with instead of reading the system's table:
// any file it was made from that changed, appeared or went away makes it stale.
TEST(SdlCompose, TheCopyIsCurrentUntilAFileItWasMadeFromChanges) {
    namespace fs = std::filesystem;
    const fs::path dir = scratch::Folder();
    const fs::path source = dir / "Compose", base = dir / "base", later = dir / "later";
    std::ofstream(base) << "<dead_caron> <c> : \"\xC4\x8D\"\n";
    std::ofstream(source) << "include \"" << base.string() << "\"\ninclude \"" << later.string()
                          << "\"\n";
    const fs::path copy = dir / "copy";
    const auto makeCopy = [&] {
        std::string stamps;
        const std::string table =
            ExpandedComposeTable(source.string(), source.string(), dir.string(), &stamps);
        std::ofstream(copy) << ComposeCopyText(stamps, GameComposeTable(table));
    };
    makeCopy();
    EXPECT_TRUE(CopyIsCurrent(copy.string()));
    std::ofstream(base, std::ios::app) << "<dead_caron> <s> : \"\xC5\xA1\"\n";
    EXPECT_FALSE(CopyIsCurrent(copy.string())) << "an included table grew";
    makeCopy();
    EXPECT_TRUE(CopyIsCurrent(copy.string()));
    std::ofstream(later) << "\n";
    EXPECT_FALSE(CopyIsCurrent(copy.string())) << "a missing include appeared";
    makeCopy();
    fs::remove(base);
    EXPECT_FALSE(CopyIsCurrent(copy.string())) << "an included table went away";

    std::ofstream(copy) << "<dead_caron> <c> : \"\xC4\x8D\"\n";
    EXPECT_FALSE(CopyIsCurrent(copy.string())) << "a copy without stamps";
    EXPECT_FALSE(CopyIsCurrent((dir / "none").string()));
}

std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The copy goes only into a folder that the running user alone can write to, is written under
// a fresh name never through a link, and is made again when it is not as it was written.
TEST(SdlCompose, TheCopyIsWrittenOnlyWhereNobodyElseCanPlantFiles) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("rubavec-cache-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path source = dir / "Compose", victim = dir / "victim";
    std::ofstream(source)
        << "<dead_caron> <c> : \"\xC4\x8D\"\n<Multi_key> <C> <equal> : \"\xE2\x82\xAC\"\n";
    std::ofstream(victim) << "keep me\n";
    const auto prepare = [&](const fs::path& folder) {
        return PrepareComposeCopy(source.string(), folder.string(), dir.string());
    };

    // A folder made for it, and the copy in it with the kept line alone.
    const fs::path cache = dir / "cache" / "rubavec";
    const std::string copy = prepare(cache);
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(fs::status(cache).permissions() & fs::perms::all, fs::perms::owner_all);
    const std::string text = Read(copy);
    EXPECT_NE(text.find("<dead_caron> <c>"), std::string::npos);
    EXPECT_EQ(text.find("equal"), std::string::npos);
    EXPECT_TRUE(CopyIsCurrent(copy));

    // An edited copy is not trusted, and is made again.
    std::string edited = text;
    edited[edited.find("<c>") + 1] = 's';
    std::ofstream(copy, std::ios::binary) << edited;
    EXPECT_FALSE(CopyIsCurrent(copy));
    EXPECT_EQ(prepare(cache), copy);
    EXPECT_EQ(Read(copy), text);

    // A link planted in place of the copy is replaced, not written through.
    fs::remove(copy);
    fs::create_symlink(victim, copy);
    EXPECT_FALSE(CopyIsCurrent(copy));
    EXPECT_EQ(prepare(cache), copy);
    EXPECT_FALSE(fs::is_symlink(copy));
    EXPECT_EQ(Read(victim), "keep me\n");

    // Folders that others could write in, or that lead elsewhere, get no copy at all.
    const fs::path open = dir / "open", linked = dir / "linked", other = dir / "other";
    fs::create_directories(open);
    fs::permissions(open, fs::perms::all);
    fs::create_directory_symlink(cache, linked);
    fs::create_directories(other);
    EXPECT_EQ(prepare(open), "");
    EXPECT_TRUE(fs::is_empty(open));
    fs::permissions(open, fs::perms::owner_all | fs::perms::group_all);
    EXPECT_EQ(prepare(open), "");
    EXPECT_EQ(prepare(linked), "");
    if (geteuid() == 0) {
        ASSERT_EQ(chown(other.c_str(), 65534, 65534), 0);
        EXPECT_EQ(prepare(other), "");
        EXPECT_TRUE(fs::is_empty(other));
    }
    EXPECT_EQ(Read(victim), "keep me\n");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace platform::sdl
