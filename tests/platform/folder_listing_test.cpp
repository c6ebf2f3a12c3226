/*
 * Checks a folder listing that hands its entries one by one to a visitor and returns an error
 * code, and the helper that joins a folder and a name. The tests build real entries in a temporary
 * folder and record what the visitor receives. Failures to open the folder come back as the return
 * value, while an exception thrown by the visitor passes through to the caller.
 */
#include "platform/folder_listing.h"
#include "support/test_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

namespace tessvane {
namespace {

namespace fs = std::filesystem;

TEST(FolderListing, ReportsEveryEntryWithItsOwnKindAndNeverFollowsLinks) {
    test::TestDir temp;
    const fs::path dir = temp.path() / "列表";
    fs::create_directories(dir / "子目录");
    std::ofstream(dir / "文档.pdf") << "x";
    std::ofstream(dir / ".hidden.txt") << "x";
    fs::create_symlink(dir / "文档.pdf", dir / "file_link.pdf");
    fs::create_directory_symlink(dir / "子目录", dir / "folder_link");
    // The target is never created, so following this link would fail instead of giving
    // EntryKind::Link.
    fs::create_symlink(dir / "missing", dir / "dangling.pdf");
    // Nothing writes to this pipe, so code that opened it for reading in the ordinary way would
    // block here.
    ASSERT_EQ(::mkfifo((dir / "pipe.pdf").c_str(), 0600), 0);

    std::map<std::string, EntryKind> seen;
    const std::error_code ec = list_folder(dir.string(), [&](const FolderEntry& entry) {
        EXPECT_FALSE(entry.error) << entry.name;
        // emplace reports false for a name already seen, so an entry delivered twice fails the
        // test.
        EXPECT_TRUE(seen.emplace(std::string(entry.name), entry.kind).second) << entry.name;
    });
    EXPECT_FALSE(ec);
    const std::map<std::string, EntryKind> expected = {
        {"子目录", EntryKind::Folder},    {"文档.pdf", EntryKind::File},
        {".hidden.txt", EntryKind::File}, {"file_link.pdf", EntryKind::Link},
        {"folder_link", EntryKind::Link}, {"dangling.pdf", EntryKind::Link},
        {"pipe.pdf", EntryKind::Other},
    };
    // Comparing maps leaves the listing order free, yet an extra name such as "." or ".." would
    // fail.
    EXPECT_EQ(seen, expected);
}

TEST(FolderListing, MissingFolderOrFileGivesTheSystemErrorAndNoEntries) {
    test::TestDir temp;
    std::ofstream(temp.path() / "plain.txt") << "x";
    int calls = 0;
    const auto count = [&](const FolderEntry&) { ++calls; };
    // Equality of error codes includes the category, so the same number in the system category
    // would not match.
    EXPECT_EQ(list_folder((temp.path() / "none").string(), count),
              std::error_code(ENOENT, std::generic_category()));
    EXPECT_EQ(list_folder((temp.path() / "plain.txt").string(), count),
              std::error_code(ENOTDIR, std::generic_category()));
    EXPECT_EQ(calls, 0);
}

TEST(FolderListing, AnExceptionOfTheVisitorEndsTheListing) {
    test::TestDir temp;
    std::ofstream(temp.path() / "a.txt") << "x";
    std::ofstream(temp.path() / "b.txt") << "x";
    int calls = 0;
    EXPECT_THROW(list_folder(temp.path().string(),
                             [&](const FolderEntry&) {
                                 ++calls;
                                 throw std::runtime_error("stop");
                             }),
                 std::runtime_error);
    // Two files exist, so a listing that went on after the exception would count 2.
    EXPECT_EQ(calls, 1);
}

TEST(FolderListing, ChildPathAddsOneSeparatorOnlyWhereNeeded) {
    EXPECT_EQ(child_path("/a/b", "c.pdf"), "/a/b/c.pdf");
    EXPECT_EQ(child_path("/a/b/", "c.pdf"), "/a/b/c.pdf");
    EXPECT_EQ(child_path("/", "c.pdf"), "/c.pdf");
    // An empty folder adds no separator; "/c.pdf" would turn a relative name into an absolute one.
    EXPECT_EQ(child_path("", "c.pdf"), "c.pdf");
}

} // namespace
} // namespace tessvane
