/*
 * Gives job tests a folder tree, a cancel signal that fires at a chosen step, and readers that
 * turn a job's database, folders and events into plain values to compare.
 */
#include "support/job_fixture.h"

#include "store/database.h"

#include <algorithm>

namespace tessvane::test {

bool ScriptedCancel::is_set() const noexcept {
    ++count_;
    // With a trigger of 3, on_test sees 1 and 2 and the third call returns true without it. The
    // count only grows, so the signal then stays set.
    if (trigger_ > 0 && count_ >= trigger_) {
        return true;
    }
    if (on_test) {
        on_test(count_);
    }
    return false;
}

JobFolders::JobFolders() {
    work = root / "work";
    output = root / "out";
    stage = output / ".tessvane-stage";
    std::filesystem::create_directories(work);
    // The stage lies inside the output folder, so this creates both.
    std::filesystem::create_directories(stage);
}

std::vector<PartRow> output_rows(Database& database) {
    std::vector<PartRow> rows;
    auto q = database.prepare("SELECT part, name, height FROM outputs ORDER BY part");
    while (q.step()) {
        rows.push_back({int(q.column_int(0)), q.column_text(1), q.column_int(2)});
    }
    return rows;
}

Pixels decode_parts(Database& database) {
    std::vector<Pixels> parts;
    for (const auto& row : output_rows(database)) {
        parts.push_back(decode_image(row.name));
    }
    return stack(parts);
}

std::vector<std::string> list_names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error code makes a folder that cannot be opened read as empty instead of throwing.
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> log_texts(LocalEventQueue& events) {
    std::vector<std::string> texts;
    for (const auto& e : events.drain(1u << 30)) {
        if (e.kind == EventKind::Log) {
            texts.push_back(e.text);
        }
    }
    return texts;
}

} // namespace tessvane::test
