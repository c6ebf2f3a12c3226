/*
 * Tests a reader that lists one folder ahead of need: request() names the folder, and take() hands
 * over its listing if the same folder is asked for. The cases cover the entry kinds, the entry
 * limit, a replaced request, a missing folder and the destruction of a reader with work pending.
 * They share a fixture with two small folders, one of which links back to the other.
 */
#include "batch/folder_reader.h"
#include "support/test_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace tessvane {
namespace {

namespace fs = std::filesystem;

// A directory has no guaranteed order, so names are compared as a set.
std::set<std::string> names_of(const FolderListing& listing) {
    std::set<std::string> names;
    for (const ListedEntry& entry : listing.entries) {
        names.insert(entry.name);
    }
    return names;
}

class FolderReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(a / "inner");
        fs::create_directories(b);
        for (int i = 0; i < 5; ++i) {
            std::ofstream(a / ("doc" + std::to_string(i) + ".pdf")) << "x";
        }
        std::ofstream(b / "one.txt") << "x";
        // A link to a folder, so the test can tell whether the reader reports the link itself or
        // what it points to.
        fs::create_symlink(a, b / "back");
    }

    // Declared before a and b, whose initialisers use its path.
    test::TestDir temp;
    fs::path a = temp.path() / "甲";
    fs::path b = temp.path() / "乙";
};

TEST_F(FolderReaderTest, GivesTheRequestedFolderAsListedWithKinds) {
    FolderReader reader;
    reader.request(b.string());
    const auto listing = reader.take(b.string());
    ASSERT_TRUE(listing);
    EXPECT_FALSE(listing->error);
    ASSERT_EQ(listing->entries.size(), 2u);
    for (const ListedEntry& entry : listing->entries) {
        EXPECT_EQ(entry.kind, entry.name == "back" ? EntryKind::Link : EntryKind::File);
    }
    // Taken once only.
    EXPECT_FALSE(reader.take(b.string()));
}

TEST_F(FolderReaderTest, GivesNothingForAnotherFolderATooLargeOneOrAReplacedRequest) {
    // Folder a has exactly six entries, so this limit is just enough.
    FolderReader reader(/*max_entries=*/6);
    reader.request(a.string());
    // Asking for the wrong folder does not discard the request: the next take() for a still
    // succeeds.
    EXPECT_FALSE(reader.take(b.string())); // not what was requested
    const auto fitted = reader.take(a.string());
    ASSERT_TRUE(fitted);
    EXPECT_EQ(names_of(*fitted).size(), 6u) << "five documents and the inner folder";

    FolderReader small(/*max_entries=*/5);
    small.request(a.string());
    // Six entries against a limit of five give nothing at all, not a shortened list.
    EXPECT_FALSE(small.take(a.string())) << "more entries than a read-ahead holds";

    small.request(a.string());
    small.request(b.string()); // replaces the untaken listing of a
    EXPECT_FALSE(small.take(a.string()));
    const auto replaced = small.take(b.string());
    ASSERT_TRUE(replaced);
    EXPECT_EQ(names_of(*replaced), (std::set<std::string>{"one.txt", "back"}));
}

TEST_F(FolderReaderTest, AMissingFolderIsAListingWithItsError) {
    FolderReader reader;
    const std::string missing = (temp.path() / "none").string();
    reader.request(missing);
    const auto listing = reader.take(missing);
    // The failure arrives as a listing, so a caller can tell a missing folder from one without a
    // read-ahead, where take() gives nothing.
    ASSERT_TRUE(listing);
    EXPECT_TRUE(listing->entries.empty());
    EXPECT_EQ(listing->error, std::error_code(ENOENT, std::generic_category()));
}

// A hang here (or a race the sanitizer run reports) is the failure.
TEST_F(FolderReaderTest, StopsWithARequestUntakenOrStillRunning) {
    int taken = 0;
    for (int i = 0; i < 20; ++i) {
        FolderReader reader;
        reader.request(a.string());
        // Even rounds replace the request at once and take the second listing. Odd rounds destroy
        // the reader with its request untaken, so 10 of the 20 rounds count.
        if (i % 2 == 0) {
            reader.request(b.string());
            taken += reader.take(b.string()) ? 1 : 0;
        }
    }
    EXPECT_EQ(taken, 10);
}

} // namespace
} // namespace tessvane
