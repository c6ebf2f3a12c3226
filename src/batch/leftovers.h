#pragma once
// What batches that were killed left behind, and its removal. Every batch workspace and every
// staging folder holds an owner lock (platform/owner_lock.h) for as long as its batch runs, so
// a folder whose lock is free belonged to a process that is gone. Folders of batches that still
// run are never touched.

#include <filesystem>
#include <functional>
#include <string>

namespace tessvane {

// Receives what a sweep did that the batch log should show: a message and its level.
using LeftoverLog = std::function<void(const std::string& message, const std::string& level)>;

// Removes the abandoned batch workspaces ("tessvane-batch-…") directly in `temp`. For each
// document job in them, the staging folder it names is finished first (see
// finish_abandoned_stage), wherever it lies. Returns how many workspaces went. Never throws.
int remove_abandoned_workspaces(const std::filesystem::path& temp, const LeftoverLog& log) noexcept;

// Removes the abandoned staging folders (".tessvane-…") directly in `output`, each finished
// first. A staging folder without a lock file counts as abandoned once it is older than
// `lockless_age` seconds (its batch lost the right to lock it). Returns how many went. Never
// throws.
int remove_abandoned_stages(const std::filesystem::path& output, const LeftoverLog& log,
                            double lockless_age = 600.0) noexcept;

// Finishes the publication recorded in a staging folder whose owner is gone (its publication
// completed: the images stay; it did not: what had moved is undone), logs which, and removes
// the folder. The caller holds the folder's lock, or the folder has none. Returns whether the
// folder went. Never throws.
bool finish_abandoned_stage(const std::filesystem::path& stage, const LeftoverLog& log) noexcept;

// The file in a job's work folder that names its staging folder.
inline constexpr const char* stage_note_name = "stage.path";

} // namespace tessvane
