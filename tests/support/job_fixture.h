#pragma once
// A job's surroundings for tests: work, stage and output folders, a cancel signal and an
// event queue, and helpers to read back what a render produced.

#include "model/events.h"
#include "model/job_context.h"
#include "model/local_events.h"
#include "support/fixtures.h"
#include "support/test_dir.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tessvane {
class Database;
}

namespace tessvane::test {

// A cancel signal that turns set at its `trigger`-th test (0: never), after running `on_test`
// for every test before that. Lets a test stop a job at an exact step.
class ScriptedCancel final : public CancelSignal {
public:
    explicit ScriptedCancel(long trigger = 0) : trigger_(trigger) {}
    bool is_set() const noexcept override;
    std::function<void(long)> on_test; // called with the 1-based number of each test
    long tests() const { return count_; }

private:
    long trigger_;
    mutable long count_ = 0;
};

struct JobFolders {
    TestDir root;
    std::filesystem::path work, stage, output;
    JobFolders();
};

struct PartRow {
    int part;
    std::string name;
    long long height;
};

std::vector<PartRow> output_rows(Database& database);

// Decodes every part listed in `outputs` and stacks them.
Pixels decode_parts(Database& database);

// Names of the entries of a folder, sorted.
std::vector<std::string> list_names(const std::filesystem::path& folder);

// Log texts among queued events.
std::vector<std::string> log_texts(LocalEventQueue& events);

} // namespace tessvane::test
