#pragma once
// Runs the developer tool tessvane-batch as a real process and reads what it printed.

#include "platform/process.h"
#include "support/test_dir.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace tessvane::test {

struct ToolRun {
    int exit_code = -1000;
    std::vector<nlohmann::ordered_json> lines; // the JSON lines of its output
    std::string text;                          // stdout and stderr together
};

// Starts tessvane-batch with `args`, stdout and stderr into `log`, and the environment changed
// by `environment` ("NAME=value" entries, applied through /usr/bin/env).
Process start_tool(const std::vector<std::string>& environment,
                   const std::vector<std::string>& args, const std::filesystem::path& log);

// The environment entry that makes dir/"tmp" (created here) the tool's temporary folder.
std::vector<std::string> tool_environment(const TestDir& dir);

// Waits up to `seconds` for the tool to end (failing the test if it does not) and collects
// its output.
ToolRun finish_tool(Process& process, const std::filesystem::path& log, double seconds = 300);

} // namespace tessvane::test
