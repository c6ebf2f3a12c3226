// A batch killed at the worst moments of a publication, finished by a later batch into the same
// destination from another temp folder (another machine, pod or user): a publication that had
// completed keeps its images, one that had not leaves nothing, and the log says which.

#include "support/fixtures.h"
#include "support/job_fixture.h"
#include "support/test_dir.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tessvane;
using namespace tessvane::test;

namespace {

std::vector<std::string> images_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& n : list_names(folder)) {
        if (n.ends_with(".png") || n.starts_with(".tessvane-")) {
            names.push_back(n);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(BatchCrash, AKilledBatchIsFinishedByTheNextOneFromAnotherTempFolder) {
    struct Case {
        const char* crash;              // where the first batch dies
        std::vector<std::string> after; // images in the destination after the second batch
        const char* message;            // what the second batch's log says
    };
    const Case cases[] = {
        // Between the links of parts 1 and 2: a half set, undone.
        {"link:2", {"other.png"}, "上次中断的转换未完成发布，已撤回其图片"},
        // After all links, before the child's result record: complete, kept.
        {"result:1",
         {"doc_001.png", "doc_002.png", "doc_003.png", "other.png"},
         "上次中断的转换已完整发布，图片保留"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.crash);
        TestDir first_machine, second_machine;
        const auto out = first_machine / "out";
        // Three pages of 400 px at a part height of 400: three parts.
        make_pdf(first_machine / "doc.pdf", {{300, 300}, {300, 300}, {300, 300}});
        make_pdf(second_machine / "other.pdf", {{300, 300}});
        const std::string options = R"({"width": 400, "max_height": 400, "padding": 0,
                                        "gap": 0, "report": false})";

        auto environment = tool_environment(first_machine);
        environment.push_back(std::string("TESSVANE_TEST_CRASH=") + c.crash);
        Process killed = start_tool(
            environment,
            {"--output", out.string(), "--options", options, (first_machine / "doc.pdf").string()},
            first_machine / "first.log");
        const ToolRun first = finish_tool(killed, first_machine / "first.log");
        EXPECT_NE(first.exit_code, 0) << first.text;
        ASSERT_FALSE(images_in(out).empty()) << "the kill left nothing to finish";

        Process next = start_tool(tool_environment(second_machine),
                                  {"--output", out.string(), "--options", options,
                                   (second_machine / "other.pdf").string()},
                                  second_machine / "second.log");
        const ToolRun second = finish_tool(next, second_machine / "second.log");
        EXPECT_EQ(second.exit_code, 0) << second.text;
        EXPECT_EQ(images_in(out), c.after) << second.text;
        EXPECT_NE(second.text.find(c.message), std::string::npos) << second.text;
    }
}
