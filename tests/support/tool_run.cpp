/*
 * Starts the developer tool as a child process and later collects what it left behind. The command
 * line passes through /usr/bin/env, so the child's environment changes without touching this
 * process's own, and both steps must be given the same log path.
 */
#include "support/tool_run.h"

#include "support/test_dir.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tessvane::test {

Process start_tool(const std::vector<std::string>& environment,
                   const std::vector<std::string>& args, const std::filesystem::path& log) {
    std::vector<std::string> all = {"/usr/bin/env"};
    all.insert(all.end(), environment.begin(), environment.end());
    all.push_back(TESSVANE_BATCH_EXE);
    all.insert(all.end(), args.begin(), args.end());
    ProcessOptions launch;
    launch.args = std::move(all);
    launch.output = log;
    return Process::start(launch);
}

std::vector<std::string> tool_environment(const TestDir& dir) {
    std::filesystem::create_directories(dir / "tmp");
    return {"TMPDIR=" + (dir / "tmp").string()};
}

ToolRun finish_tool(Process& process, const std::filesystem::path& log, double seconds) {
    EXPECT_TRUE(process.wait_for(seconds)) << "tessvane-batch did not end in time";
    ToolRun run;
    run.exit_code = process.exit_code().value_or(-1000);
    run.text = read_file(log);
    std::istringstream in(run.text);
    for (std::string line; std::getline(in, line);) {
        // Only lines beginning with a brace are parsed, so plain messages stay in text; a line
        // that begins so but is not JSON makes parse throw.
        if (!line.empty() && line[0] == '{') {
            run.lines.push_back(nlohmann::ordered_json::parse(line));
        }
    }
    return run;
}

} // namespace tessvane::test
