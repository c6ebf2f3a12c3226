// Scanning chosen files and folders into the queue database: filters, links, duplicates,
// prefixes and relative folders, warnings, the scan text and stopping.

#include "base/errors.h"
#include "batch/batch_worker.h"
#include "batch/source_collection.h"
#include "model/natural_order.h"
#include "store/database.h"
#include "support/test_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace tessvane;
using namespace tessvane::test;
namespace fs = std::filesystem;

namespace {

// Builds a small tree of folders, files and links in a test directory, scans chosen paths of it
// into a queue database and compares the queued rows with the expected ones. Most tests name paths
// relative to that directory and hand them with options to collect_paths, which scans into a new
// database file, reads the rows back and returns them with the worker's snapshot. GoogleTest makes
// a new fixture for each test, so files added or permissions changed in one do not reach another.
// The stop test calls collect itself, because it needs a worker stopped beforehand and the same
// connection afterwards.
struct Queued {
    std::string source;
    std::string relative;
    friend bool operator==(const Queued&, const Queued&) = default;
};

// GoogleTest finds this operator through the namespace of Queued and prints rows with it when a
// comparison fails. The relative folder is quoted so that an empty one stays visible.
std::ostream& operator<<(std::ostream& out, const Queued& row) {
    return out << "{" << row.source << ", \"" << row.relative << "\"}";
}

struct Collected {
    // The shard count that collect returns, not the number of rows read; the tests compare the
    // two.
    std::int64_t total = 0;
    std::vector<Queued> files; // in id order
    Snapshot snapshot;
};

class SourceCollection : public ::testing::Test {
protected:
    // The tree most cases scan:
    //   资料A/资料/{a.pdf, skip.jpg, ~$lock.docx, folder_link -> other, file_link.pdf -> o.pdf}
    //   资料A/资料/sub/b.pdf, 资料A/资料/sub/deep/c.txt, 资料B/资料/d.pdf, other/o.pdf,
    //   other_link -> other, o_link.pdf -> other/o.pdf
    void SetUp() override {
        // Creates the parents too, so this one call also makes 资料A, 资料A/资料 and sub.
        fs::create_directories(at("资料A/资料/sub/deep"));
        fs::create_directories(at("资料B/资料"));
        fs::create_directories(at("other"));
        // One letter is enough content: the tests expect a.pdf or c.txt to be queued although
        // neither is a real document.
        for (const char* name : {"资料A/资料/a.pdf", "资料A/资料/skip.jpg",
                                 "资料A/资料/~$lock.docx", "资料A/资料/sub/b.pdf",
                                 "资料A/资料/sub/deep/c.txt", "资料B/资料/d.pdf", "other/o.pdf"}) {
            write_file(at(name), "x");
        }
        // Links get the full path as their target; a relative one would be resolved from the
        // folder that holds the link.
        fs::create_directory_symlink(at("other"), at("资料A/资料/folder_link"));
        fs::create_symlink(at("other/o.pdf"), at("资料A/资料/file_link.pdf"));
        // These two links lie outside the 资料 folders and are chosen directly, where a link is
        // followed. The two above are met while scanning a folder, where links are passed over.
        fs::create_directory_symlink(at("other"), at("other_link"));
        fs::create_symlink(at("other/o.pdf"), at("o_link.pdf"));
    }

    // An absolute argument would replace the test directory instead of being appended to it, so
    // callers pass relative paths.
    fs::path at(const std::string& relative) const { return dir_.path() / relative; }
    std::string path(const std::string& relative) const { return at(relative).string(); }

    Collected collect_paths(const std::vector<std::string>& relatives, Options options,
                            BatchWorker* given = nullptr) {
        std::vector<std::string> paths;
        for (const std::string& relative : relatives) {
            paths.push_back(path(relative));
        }
        BatchWorker own(paths, path("out"), options);
        BatchWorker& worker = given != nullptr ? *given : own;
        // Each call gets its own file, queue-1.sqlite, then queue-2.sqlite, so a test that scans
        // the same tree several times never reads rows of an earlier case.
        const fs::path queue = at("queue-" + std::to_string(++runs_) + ".sqlite");
        Collected result;
        {
            Database database = Database::open(queue);
            result.total = collect(database, worker).shard;
        }
        // Read back through a fresh connection: only committed rows are seen.
        Database reader = Database::open(queue);
        // SQL promises no row order without ORDER BY, and the tests compare the order of queuing
        // as well as the rows.
        Statement rows = reader.prepare("SELECT source, relative FROM files ORDER BY id");
        while (rows.step()) {
            result.files.push_back({rows.column_text(0), rows.column_text(1)});
        }
        result.snapshot = worker.snapshot();
        return result;
    }

    TestDir dir_;
    int runs_ = 0;
};

// Sets just the three options that these tests vary; the others keep their defaults.
Options scan_options(bool recursive, bool preserve, const std::string& file_group = "all") {
    Options options;
    options.recursive = recursive;
    options.preserve = preserve;
    options.file_group = file_group;
    return options;
}

TEST_F(SourceCollection, QueuesEachDocumentOnceWithItsRelativeFolder) {
    struct Case {
        const char* name;
        std::vector<std::string> chosen;
        Options options;
        // Sources are written relative to the test directory. A file directly in a prefixed root
        // has the bare prefix, "资料/", and one further down has the prefix and its folder,
        // "资料/sub".
        std::vector<std::pair<std::string, std::string>> expected; // source, relative
    };
    // Rows stand in the expected queue order. With both 资料 folders chosen, a.pdf and d.pdf come
    // before sub/b.pdf, as both roots are read before any subfolder. In the last case o_link.pdf
    // already stands for other/o.pdf, so the folder other adds no row; 资料B/资料 still gets the
    // prefix "资料/" because two folders were chosen.
    const std::vector<Case> cases = {
        {"without recursive only the top level is scanned",
         {"资料A/资料"},
         scan_options(false, true),
         {{"资料A/资料/a.pdf", ""}}},
        {"recursive without preserve puts everything in the destination",
         {"资料A/资料"},
         scan_options(true, false),
         {{"资料A/资料/a.pdf", ""},
          {"资料A/资料/sub/b.pdf", ""},
          {"资料A/资料/sub/deep/c.txt", ""}}},
        {"a single chosen folder never gets a prefix",
         {"资料A/资料"},
         scan_options(true, true),
         {{"资料A/资料/a.pdf", ""},
          {"资料A/资料/sub/b.pdf", "sub"},
          {"资料A/资料/sub/deep/c.txt", "sub/deep"}}},
        {"two folders of one name get numbered prefixes, scanned breadth-first",
         {"资料A/资料", "资料B/资料"},
         scan_options(true, true),
         {{"资料A/资料/a.pdf", "资料/"},
          {"资料B/资料/d.pdf", "资料_2/"},
          {"资料A/资料/sub/b.pdf", "资料/sub"},
          {"资料A/资料/sub/deep/c.txt", "资料/sub/deep"}}},
        {"a chosen folder inside another is scanned once under its own root",
         {"资料A/资料", "资料A/资料/sub"},
         scan_options(true, true),
         {{"资料A/资料/a.pdf", "资料/"},
          {"资料A/资料/sub/b.pdf", "sub/"},
          {"资料A/资料/sub/deep/c.txt", "sub/deep"}}},
        {"the file group filters folders and chosen files alike",
         {"资料A/资料/a.pdf", "资料A/资料"},
         scan_options(true, true, "text"),
         {{"资料A/资料/sub/deep/c.txt", "sub/deep"}}},
        {"a chosen link to a folder is scanned through the link",
         {"other_link"},
         scan_options(false, false),
         {{"other_link/o.pdf", ""}}},
        {"a file chosen through a link, directly, twice and inside a chosen folder is queued "
         "once, as first reached",
         {"o_link.pdf", "other/o.pdf", "other", "other/o.pdf", "资料B/资料"},
         scan_options(true, true),
         {{"o_link.pdf", ""}, {"资料B/资料/d.pdf", "资料/"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Collected result = collect_paths(c.chosen, c.options);
        std::vector<Queued> expected;
        // Only the source becomes a full path, as the scan was given full paths; the relative
        // folder is compared as written.
        for (const auto& [source, relative] : c.expected) {
            expected.push_back({path(source), relative});
        }
        // Compares sources, relative folders and order at once.
        EXPECT_EQ(result.files, expected);
        EXPECT_EQ(result.total, static_cast<std::int64_t>(expected.size()));
        EXPECT_EQ(result.snapshot.state.total, result.total);
        // Filtered files, "~$" files and links inside folders pass without a word.
        EXPECT_TRUE(result.snapshot.messages.empty()) << result.snapshot.messages.front().text;
    }
}

TEST_F(SourceCollection, ScanTextCountsEveryFileLookedAtWithGroupedDigits) {
    // 999 chosen documents and a chosen picture in one folder, then a folder whose only entry
    // is a document that was chosen as well: the first entry shows the counts.
    fs::create_directories(at("many"));
    fs::create_directories(at("single"));
    // This document is chosen first and met again when its folder, chosen last, is scanned.
    std::vector<std::string> chosen = {"single/p0000.pdf"};
    write_file(at("single/p0000.pdf"), "x");
    for (int i = 1; i < 1000; ++i) {
        // Pads the number to four digits: for 7, "10007" without its first character gives
        // p0007.pdf.
        const std::string name = "many/p" + std::to_string(10000 + i).substr(1) + ".pdf";
        write_file(at(name), "x");
        chosen.push_back(name);
    }
    write_file(at("many/picture.png"), "x");
    chosen.push_back("many/picture.png");
    chosen.push_back("single");

    const Collected result = collect_paths(chosen, scan_options(true, true));
    EXPECT_EQ(result.total, 1000);
    EXPECT_EQ(result.snapshot.state.total, 1000);
    // Looked at: 1,000 chosen documents, the chosen picture and the second meeting with p0000.pdf,
    // which makes 1,002. Neither the picture nor the second meeting adds a document, so 1,000 are
    // found.
    EXPECT_EQ(result.snapshot.state.current, "已检查 1,002 个文件，找到 1,000 个文档");
}

TEST_F(SourceCollection, AFolderOfManyFilesQueuesEachOnceInNameOrder) {
    // More documents than one insert takes, among filtered files, one of them chosen before
    // its folder: every document once, the chosen one first, the rest by name, numbers as
    // numbers, whatever order the file system lists them in.
    fs::create_directories(at("big"));
    std::vector<std::string> documents;
    for (int i = 0; i < 150; ++i) {
        const std::string name = "big/d" + std::to_string(i) + ".pdf";
        write_file(at(name), "x");
        // Puts a filtered file beside each document, so the folder has 300 entries for 150 rows.
        write_file(at("big/skip" + std::to_string(i) + ".jpg"), "x");
        documents.push_back(path(name));
    }
    const Collected result = collect_paths({"big/d7.pdf", "big"}, scan_options(true, false));
    ASSERT_EQ(result.total, 150);
    ASSERT_EQ(result.files.size(), 150u);
    EXPECT_EQ(result.files.front().source, path("big/d7.pdf"));
    std::vector<std::string> listed;
    for (const auto& entry : fs::directory_iterator(at("big"))) {
        if (entry.path().extension() == ".pdf" && entry.path() != at("big/d7.pdf")) {
            listed.push_back(entry.path().string());
        }
    }
    // Puts d9 before d10; plain string order would put d10 before d2.
    std::sort(listed.begin(), listed.end(),
              [](const std::string& a, const std::string& b) { return natural_less(a, b); });
    EXPECT_EQ(listed[0], path("big/d0.pdf"));
    // Checks the expected order itself, since it was sorted with the program's own natural_less:
    // d0 to d6 take indexes 0 to 6, d8 and d9 take 7 and 8, so d10 is at 9.
    EXPECT_EQ(listed[9], path("big/d10.pdf")); // d7 was chosen before its folder
    for (std::size_t i = 1; i < result.files.size(); ++i) {
        // Row 0 is d7, which is not in the list, so row 1 matches listed[0] and row 149 matches
        // listed[148].
        EXPECT_EQ(result.files[i].source, listed[i - 1]) << "row " << i;
    }
}

TEST_F(SourceCollection, MissingChosenPathIsLoggedAndSkipped) {
    // The missing path comes first, so the second one also shows that the scan goes on after it.
    const Collected result = collect_paths({"gone.pdf", "other/o.pdf"}, scan_options(false, false));
    EXPECT_EQ(result.files, (std::vector<Queued>{{path("other/o.pdf"), ""}}));
    ASSERT_EQ(result.snapshot.messages.size(), 1u);
    EXPECT_EQ(result.snapshot.messages[0].level, "WARN");
    EXPECT_EQ(result.snapshot.messages[0].text, "路径不存在，已忽略：" + path("gone.pdf"));
}

// Removes CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH from this thread's effective set while it
// lives, so that folder permissions bind even for root. Not needed for other users.
class FolderPermissionsBind {
public:
    // Two results are kept apart: ok_ says that permissions bind, dropped_ that the destructor has
    // something to restore. Another user than root gets ok_ alone; if a system call fails, both
    // stay false and the test is skipped.
    FolderPermissionsBind() {
        if (::geteuid() != 0) {
            ok_ = true;
            return;
        }
        // Process id 0 means the calling thread. Version 3 of the interface passes 64 capability
        // bits in two structures, hence the arrays of two.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (::syscall(SYS_capget, &header, saved_) != 0) {
            return;
        }
        // Works on a copy, as saved_ must keep the original sets for the destructor.
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        // Both capabilities have numbers below 32, so their bits are in the first structure. The
        // permitted set is left alone, which is what allows the effective bits to be raised again
        // later.
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ok_ = dropped_ = ::syscall(SYS_capset, &header, lowered) == 0;
    }
    ~FolderPermissionsBind() {
        if (dropped_) {
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            ::syscall(SYS_capset, &header, saved_);
        }
    }
    // A copy would restore the capabilities a second time, perhaps while the other object still
    // needs them lowered.
    FolderPermissionsBind(const FolderPermissionsBind&) = delete;
    FolderPermissionsBind& operator=(const FolderPermissionsBind&) = delete;
    bool ok() const { return ok_; }

private:
    __user_cap_data_struct saved_[2]{};
    bool ok_ = false;
    bool dropped_ = false;
};

TEST_F(SourceCollection, UnreadableFolderWarnsOnceAndIsNotRetried) {
    fs::permissions(at("资料A/资料/sub"), fs::perms::none);
    Collected result;
    {
        FolderPermissionsBind binding;
        std::error_code ec;
        // Tries the folder before the test relies on it: without an error here, the permissions do
        // not bind and the expected warning could not appear.
        fs::directory_iterator probe(at("资料A/资料/sub"), ec);
        if (!binding.ok() || !ec) {
            // GTEST_SKIP returns from the test, so access is given back first; otherwise the
            // folder would stay closed to its owner.
            fs::permissions(at("资料A/资料/sub"), fs::perms::owner_all);
            GTEST_SKIP() << "folder permissions do not bind for this process";
        }
        // Runs inside the block, on the same thread, while the capabilities are still lowered.
        result = collect_paths({"资料A/资料", "资料B/资料"}, scan_options(true, false));
    }
    // Comes before the checks because a failing ASSERT leaves the test at once.
    fs::permissions(at("资料A/资料/sub"), fs::perms::owner_all);

    EXPECT_EQ(result.files, (std::vector<Queued>{{path("资料A/资料/a.pdf"), ""},
                                                 {path("资料B/资料/d.pdf"), ""}}));
    // Exactly one message: neither a second attempt at sub nor the folder after it may add
    // another.
    ASSERT_EQ(result.snapshot.messages.size(), 1u);
    EXPECT_EQ(result.snapshot.messages[0].level, "WARN");
    EXPECT_EQ(result.snapshot.messages[0].text,
              "无法读取目录 " + path("资料A/资料/sub") + "：没有访问权限");
}

TEST_F(SourceCollection, StopRaisesCancelledAndLeavesNoOpenTransaction) {
    BatchWorker worker({path("资料A/资料")}, path("out"), scan_options(true, true));
    // Stopped before the scan begins, so the outcome does not depend on timing.
    worker.stop();
    Database database = Database::open(at("queue.sqlite"));
    EXPECT_THROW(collect(database, worker), Cancelled);
    // The schema stays; nothing was queued, and the connection can start its own transaction.
    EXPECT_NO_THROW(database.exec("BEGIN; SELECT count(*) FROM files; COMMIT"));
    // Whatever the scan had put into dirs before it was cancelled must be gone too.
    Statement count = database.prepare("SELECT count(*) FROM dirs");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.column_int(0), 0);
}

} // namespace
