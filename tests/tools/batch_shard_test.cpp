// One batch split over several tessvane-batch processes with --shard, all writing into one
// destination at once, and the merge of their reports with --merge-reports.

#include "batch/csv_report.h"
#include "batch/report_merge.h"
#include "platform/process.h"
#include "support/fixtures.h"
#include "support/job_fixture.h"
#include "support/test_dir.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace tessvane;
using namespace tessvane::test;
using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

constexpr int shard_count = 4;

// Every image file below `folder` (reports and anything else left aside), by path.
std::set<std::string> images_below(const fs::path& folder) {
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".png") {
            found.insert(entry.path().string());
        }
    }
    return found;
}

// Entries of `folder` and below whose name starts with `prefix`.
std::vector<std::string> named_below(const fs::path& folder, const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

// Sources named alike in several folders (the same output names when the tree is kept, and when
// it is not), each PDF with a page height of its own, so that every image tells its document.
std::map<std::string, int> make_tree(const fs::path& root) {
    const std::vector<std::string> names = {
        "a/doc.pdf", "b/doc.pdf",  "c/doc.pdf",    "a/sub/doc.pdf", "doc.pdf",
        "a/x.pdf",   "b/x.pdf",    "c/sub/x.pdf",  "d/e/f/y.pdf",   "d/y.pdf",
        "b/z.pdf",   "c/报告.pdf", "d/e/报告.pdf", "z.pdf"};
    std::map<std::string, int> heights;
    int height = 100;
    for (const std::string& name : names) {
        fs::create_directories((root / name).parent_path());
        make_pdf(root / name, {{200, static_cast<double>(height), PageContent::Blank}});
        heights[(root / name).string()] = height;
        height += 20;
    }
    return heights;
}

struct ShardRun {
    ToolRun run;
    std::vector<json> documents; // the outcome lines
    json state;                  // the last line
};

// Starts the four shards of one batch at once and waits for all of them.
std::vector<ShardRun> run_shards(const TestDir& dir, const std::string& options,
                                 const fs::path& output, const fs::path& source) {
    std::vector<Process> processes;
    for (int k = 1; k <= shard_count; ++k) {
        processes.push_back(
            start_tool(tool_environment(dir),
                       {"--shard", std::to_string(k) + "/" + std::to_string(shard_count),
                        "--options", options, "--output", output.string(), source.string()},
                       dir / ("shard" + std::to_string(k) + ".log")));
    }
    std::vector<ShardRun> runs;
    for (int k = 1; k <= shard_count; ++k) {
        ShardRun shard;
        shard.run = finish_tool(processes[k - 1], dir / ("shard" + std::to_string(k) + ".log"));
        if (!shard.run.lines.empty()) {
            shard.state = shard.run.lines.back();
            shard.documents.assign(shard.run.lines.begin(), shard.run.lines.end() - 1);
        }
        runs.push_back(std::move(shard));
    }
    return runs;
}

ToolRun merge(const TestDir& dir, const fs::path& folder) {
    Process p =
        start_tool(tool_environment(dir), {"--merge-reports", folder.string()}, dir / "merge.log");
    return finish_tool(p, dir / "merge.log");
}

// The first line of a run's text that is not a log line or JSON: the merged report's path.
std::string printed_path(const ToolRun& run) {
    std::istringstream in(run.text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] == '/') {
            return line;
        }
    }
    return {};
}

} // namespace

TEST(BatchShards, FourShardsConvertEveryDocumentOnceIntoOneDestination) {
    // Kept tree: alike names land in folders of their own. Flat: they all compete for one name
    // in one folder, from four processes at once.
    for (const bool preserve : {true, false}) {
        SCOPED_TRACE(preserve ? "tree kept" : "flat");
        TestDir dir;
        const std::map<std::string, int> heights = make_tree(dir / "src");
        const fs::path out = dir / "out";
        const std::string options =
            std::string(R"({"recursive": true, "width": 200, "preserve": )") +
            (preserve ? "true" : "false") + "}";
        const std::vector<ShardRun> runs = run_shards(dir, options, out, dir / "src");

        std::map<std::string, int> converted; // source -> how many shards converted it
        std::set<std::string> outputs;
        std::int64_t images = 0;
        for (int k = 1; k <= shard_count; ++k) {
            SCOPED_TRACE("shard " + std::to_string(k));
            const ShardRun& shard = runs[k - 1];
            EXPECT_EQ(shard.run.exit_code, 0) << shard.run.text;
            EXPECT_FALSE(shard.documents.empty()) << "a shard without documents";
            // The batch state counts this shard's documents only.
            EXPECT_EQ(shard.state["phase"], "已完成");
            EXPECT_EQ(shard.state["total"], static_cast<int>(shard.documents.size()));
            EXPECT_EQ(shard.state["success"], static_cast<int>(shard.documents.size()));
            EXPECT_EQ(shard.state["failed"], 0);
            images += shard.state["images"].get<std::int64_t>();
            for (const json& line : shard.documents) {
                const std::string source = line["source"];
                ++converted[source];
                EXPECT_EQ(line["status"], "success") << source;
                ASSERT_EQ(line["outputs"].size(), 1u) << source;
                const std::string image = line["outputs"][0];
                EXPECT_TRUE(outputs.insert(image).second) << "two documents named " << image;
                // The file under the name is still this document's image.
                ASSERT_TRUE(heights.count(source)) << source;
                EXPECT_EQ(decode_image(image).height, line["height"].get<int>()) << image;
            }
            // Each shard's report names its shard and holds its own documents only.
            const std::string report = shard.state["report"];
            EXPECT_NE(report.find("_分片" + std::to_string(k) + "of4"), std::string::npos)
                << report;
            const auto rows = parse_csv(read_file(report));
            ASSERT_FALSE(rows.empty());
            EXPECT_EQ(rows.size(), shard.documents.size() + 1);
        }
        EXPECT_EQ(converted.size(), heights.size());
        for (const auto& [source, times] : converted) {
            EXPECT_EQ(times, 1) << source;
        }
        // Distinct page heights give distinct image heights: no image was written over.
        std::set<int> image_heights;
        for (const std::string& image : images_below(out)) {
            image_heights.insert(decode_image(image).height);
        }
        EXPECT_EQ(image_heights.size(), heights.size());
        EXPECT_EQ(images_below(out), outputs);
        EXPECT_EQ(static_cast<std::int64_t>(outputs.size()), images);
        EXPECT_TRUE(named_below(out, ".tessvane-").empty()) << "staging folder left behind";

        // The four reports become one: header once, every document once, by shard.
        const ToolRun merged = merge(dir, out);
        EXPECT_EQ(merged.exit_code, 0) << merged.text;
        const std::string merged_path = printed_path(merged);
        ASSERT_TRUE(fs::is_regular_file(merged_path)) << merged.text;
        EXPECT_NE(merged_path.find("_合并"), std::string::npos);
        const std::string bytes = read_file(merged_path);
        EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF" + csv_line(report_columns()), 0), 0u);
        const auto rows = parse_csv(bytes);
        ASSERT_EQ(rows.size(), heights.size() + 1);
        std::vector<std::string> expected_order;
        for (const ShardRun& shard : runs) {
            for (const json& line : shard.documents) {
                expected_order.push_back(line["source"]);
            }
        }
        std::vector<std::string> merged_order;
        for (std::size_t i = 1; i < rows.size(); ++i) {
            merged_order.push_back(rows[i][0]);
            EXPECT_EQ(rows[i][1], "成功");
        }
        EXPECT_EQ(merged_order, expected_order);
        // A second merge leaves the first one alone and does not take it in.
        const ToolRun again = merge(dir, out);
        EXPECT_EQ(again.exit_code, 0) << again.text;
        EXPECT_NE(printed_path(again), merged_path);
        EXPECT_EQ(read_file(merged_path), bytes);
        EXPECT_EQ(parse_csv(read_file(printed_path(again))).size(), heights.size() + 1);
    }
}

TEST(BatchShards, ARetriedShardResumesAndTheMergeCountsEachDocumentOnce) {
    TestDir dir;
    const std::map<std::string, int> heights = make_tree(dir / "src");
    const fs::path out = dir / "out";
    const std::string options = R"({"recursive": true, "width": 200})";
    const std::vector<ShardRun> runs = run_shards(dir, options, out, dir / "src");
    const std::set<std::string> first_images = images_below(out);
    ASSERT_EQ(first_images.size(), heights.size());
    const auto retry = [&](int k, bool resume) {
        std::vector<std::string> args = {
            "--shard",    std::to_string(k) + "/4", "--options", options, "--output",
            out.string(), (dir / "src").string()};
        if (resume) {
            args.insert(args.begin(), "--resume");
        }
        Process p = start_tool(tool_environment(dir), args, dir / "retry.log");
        return finish_tool(p, dir / "retry.log");
    };

    // Shard 2 again with --resume, as a scheduler's retry: nothing is converted twice.
    const ToolRun resumed = retry(2, true);
    EXPECT_EQ(resumed.exit_code, 0) << resumed.text;
    ASSERT_EQ(resumed.lines.size(), runs[1].documents.size() + 1) << resumed.text;
    for (std::size_t i = 0; i + 1 < resumed.lines.size(); ++i) {
        EXPECT_EQ(resumed.lines[i]["status"], "skipped") << resumed.text;
    }
    EXPECT_EQ(images_below(out), first_images);

    // An image of a shard-3 document gone: --resume converts that document alone again.
    const std::string lost = runs[2].documents.front()["outputs"][0];
    fs::remove(lost);
    const ToolRun repaired = retry(3, true);
    EXPECT_EQ(repaired.exit_code, 0) << repaired.text;
    int converted = 0;
    for (const json& line : repaired.lines) {
        converted += line.value("status", "") == "success" ? 1 : 0;
    }
    EXPECT_EQ(converted, 1) << repaired.text;
    EXPECT_EQ(images_below(out).size(), first_images.size());

    // Shard 4 again without it converts everything again, under new names, as before; the
    // merge still counts each document once: the newest report of each shard.
    EXPECT_EQ(retry(4, false).exit_code, 0);
    const ToolRun merged = merge(dir, out);
    EXPECT_EQ(merged.exit_code, 0) << merged.text;
    EXPECT_NE(merged.text.find("分片 2/4 有多份报告"), std::string::npos) << merged.text;
    const auto rows = parse_csv(read_file(printed_path(merged)));
    ASSERT_EQ(rows.size(), heights.size() + 1) << merged.text;
    std::set<std::string> sources;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        sources.insert(rows[i][0]);
    }
    EXPECT_EQ(sources.size(), heights.size());

    // A shard's reports gone: the merge writes what it has, names the gap and exits with 1.
    for (const auto& report : named_below(out, "转换报告_")) {
        if (report.find("分片1of4") != std::string::npos) {
            fs::remove(report);
        }
    }
    const ToolRun partial = merge(dir, out);
    EXPECT_EQ(partial.exit_code, 1) << partial.text;
    EXPECT_NE(partial.text.find("缺少分片 1/4 的报告"), std::string::npos) << partial.text;
    EXPECT_TRUE(fs::is_regular_file(printed_path(partial)));
}

TEST(BatchShards, WrongShardsAndFoldersWithoutReportsAreUsageErrors) {
    TestDir dir;
    make_pdf(dir / "a.pdf", {{200, 200}});
    const std::string pdf = (dir / "a.pdf").string();
    for (const char* shard :
         {"0/4", "5/4", "4", "1/0", "-1/4", "+1/4", "1/4x", "1 /4", "a/b", "1/1000001", ""}) {
        SCOPED_TRACE(shard);
        Process p = start_tool(tool_environment(dir),
                               {"--shard", shard, "--output", (dir / "out").string(), pdf},
                               dir / "tool.log");
        const ToolRun run = finish_tool(p, dir / "tool.log");
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_NE(run.text.find("--shard 的值应为 K/N"), std::string::npos) << run.text;
        EXPECT_FALSE(fs::exists(dir / "out"));
    }
    // A folder with reports but none of a shard, and one that does not exist.
    fs::create_directories(dir / "reports");
    write_file(dir / "reports" / "转换报告_20260101_120000.csv", "\xEF\xBB\xBF");
    for (const fs::path& folder : {dir / "reports", dir / "missing"}) {
        const ToolRun run = merge(dir, folder);
        EXPECT_EQ(run.exit_code, 2) << folder;
        EXPECT_NE(run.text.find("文件夹中没有分片报告"), std::string::npos) << run.text;
    }
    EXPECT_EQ(list_names(dir / "reports").size(), 1u);
}

TEST(BatchShards, AShardWithoutDocumentsEndsCleanly) {
    TestDir dir;
    make_pdf(dir / "a.pdf", {{200, 200}});
    // One document: one of the two shards has nothing to do.
    int empty_shards = 0;
    for (const char* shard : {"1/2", "2/2"}) {
        Process p = start_tool(
            tool_environment(dir),
            {"--shard", shard, "--output", (dir / "out").string(), (dir / "a.pdf").string()},
            dir / "tool.log");
        const ToolRun run = finish_tool(p, dir / "tool.log");
        EXPECT_EQ(run.exit_code, 0) << run.text;
        ASSERT_FALSE(run.lines.empty());
        const json& state = run.lines.back();
        if (state["total"] == 0) {
            ++empty_shards;
            EXPECT_EQ(run.lines.size(), 1u);
            EXPECT_EQ(state["phase"], "无文档");
            EXPECT_EQ(state["report"], "");
        } else {
            EXPECT_EQ(state["success"], 1);
        }
    }
    EXPECT_EQ(empty_shards, 1);
    EXPECT_EQ(images_below(dir / "out").size(), 1u);
}
