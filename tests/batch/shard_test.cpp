// Splitting a batch into shards: the argument, the hash, and the shard every scanned document
// is queued with.

#include "batch/batch_worker.h"
#include "batch/shard.h"
#include "batch/source_collection.h"
#include "store/database.h"
#include "support/test_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace tessvane;
using namespace tessvane::test;
namespace fs = std::filesystem;

namespace {

// Scans `chosen` with the given shard count and returns each queued document's path relative
// to `root` with its shard.
std::map<std::string, int> scan_shards(const fs::path& root, const std::vector<fs::path>& chosen,
                                       int count, const fs::path& queue) {
    std::vector<std::string> paths;
    for (const auto& path : chosen) {
        paths.push_back(path.string());
    }
    Options options;
    options.recursive = true;
    BatchWorker worker(paths, (root / "out").string(), options);
    worker.shard = Shard{1, count};
    Database database = Database::open(queue);
    const ScanCount found = collect(database, worker);
    std::map<std::string, int> shards;
    std::int64_t first = 0;
    Statement rows = database.prepare("SELECT source, shard FROM files ORDER BY id");
    while (rows.step()) {
        const std::string relative =
            fs::path(rows.column_text(0)).lexically_relative(root).generic_string();
        shards[relative] = static_cast<int>(rows.column_int(1));
        first += rows.column_int(1) == 1 ? 1 : 0;
    }
    // The batch counts the documents of its own shard, during the scan as after it.
    EXPECT_EQ(found.all, static_cast<std::int64_t>(shards.size()));
    EXPECT_EQ(found.shard, first);
    EXPECT_EQ(worker.snapshot().state.total, first);
    return shards;
}

} // namespace

TEST(Shard, ArgumentIsKOfN) {
    EXPECT_EQ(parse_shard("1/1"), (Shard{1, 1}));
    EXPECT_EQ(parse_shard("3/4"), (Shard{3, 4}));
    EXPECT_EQ(parse_shard("16/16"), (Shard{16, 16}));
    EXPECT_EQ(parse_shard("007/10"), (Shard{7, 10}));
    EXPECT_EQ(parse_shard("1/1000000"), (Shard{1, max_shards}));
    for (const char* wrong : {"",      "/",    "1",     "1/",        "/4",
                              "0/4",   "5/4",  "1/0",   "-1/4",      "+1/4",
                              "1/+4",  " 1/4", "1/4 ",  "1/4x",      "1//4",
                              "1/2/4", "a/b",  "1.0/4", "1/1000001", "99999999999999999999/4"}) {
        EXPECT_FALSE(parse_shard(wrong).has_value()) << '"' << wrong << '"';
    }
}

TEST(Shard, HashIsFnv1a64) {
    // Published test values: a build or machine that hashed otherwise would split differently.
    EXPECT_EQ(fnv1a_64(""), 0xcbf29ce484222325ULL);
    EXPECT_EQ(fnv1a_64("a"), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(fnv1a_64("foobar"), 0x85944171f73967e8ULL);
}

TEST(Shard, NamesSpreadOverEveryShard) {
    // Names whose characters differ only above their two low bits: the low bits of a bare
    // FNV-1a hash depend on nothing else, so with 4 shards all of these would fall into one.
    const std::string alike = "159AEIMQUYaeimquy";
    std::vector<std::string> names;
    for (const char first : alike) {
        for (const char second : alike) {
            names.push_back(std::string("扫描件/scan_") + first + second + ".pdf");
        }
    }
    for (const int count : {2, 3, 4, 7}) {
        SCOPED_TRACE(count);
        std::vector<int> sizes(count + 1, 0);
        for (const std::string& name : names) {
            const int shard = shard_of(name, count);
            ASSERT_GE(shard, 1);
            ASSERT_LE(shard, count);
            ++sizes[shard];
        }
        for (int k = 1; k <= count; ++k) {
            EXPECT_GE(sizes[k], static_cast<int>(names.size()) / count / 2) << "shard " << k;
        }
    }
    EXPECT_EQ(shard_of("any.pdf", 1), 1);
    // Decomposed and composed spellings of "é" are one name.
    EXPECT_EQ(shard_spelling("caf\x65\xcc\x81.pdf"), "caf\xc3\xa9.pdf");
}

TEST(Shard, ScanGivesShardsByPathBelowTheChosenFolder) {
    TestDir dir;
    // One tree under two roots at different depths: the same relative paths, the same shards.
    const std::vector<std::string> names = {"doc.pdf",       "a/doc.pdf",     "b/doc.pdf",
                                            "a/b/c/doc.pdf", "资料/报告.pdf", "x.pdf",
                                            "y.pdf",         "z.pdf"};
    for (const fs::path& root : {dir / "one", dir / "two" / "mounted" / "here"}) {
        for (const std::string& name : names) {
            fs::create_directories((root / name).parent_path());
            write_file(root / name, "x");
        }
    }
    const auto one = scan_shards(dir / "one", {dir / "one"}, 4, dir / "q1.sqlite");
    const auto two = scan_shards(dir / "two" / "mounted" / "here",
                                 {dir / "two" / "mounted" / "here"}, 4, dir / "q2.sqlite");
    ASSERT_EQ(one.size(), names.size());
    EXPECT_EQ(one, two);
    for (const std::string& name : names) {
        EXPECT_EQ(one.at(name), shard_of(name, 4)) << name;
    }
    // A chosen file is known by its name; when a chosen folder reaches it too, it is queued once,
    // with the shard of the path it was chosen by.
    const auto mixed =
        scan_shards(dir / "one", {dir / "one" / "a" / "b" / "c" / "doc.pdf", dir / "one"}, 4,
                    dir / "q3.sqlite");
    ASSERT_EQ(mixed.size(), names.size());
    EXPECT_EQ(mixed.at("a/b/c/doc.pdf"), shard_of("doc.pdf", 4));
    // Without shards every document is in the only one.
    for (const auto& [name, shard] :
         scan_shards(dir / "one", {dir / "one"}, 1, dir / "q4.sqlite")) {
        EXPECT_EQ(shard, 1) << name;
    }
}
