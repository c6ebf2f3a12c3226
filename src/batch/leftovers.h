#pragma once
// What batches that were killed left behind, and its removal. Every batch workspace and every
// staging folder holds an owner lock (platform/owner_lock.h) for as long as its batch runs, so
// a folder whose lock is free belonged to a process that is gone; folders without a lock, and
// the folders of batches that still run, are never touched.

#include <filesystem>

namespace tessvane {

// Removes the abandoned batch workspaces ("tessvane-batch-…") directly in `temp`. In each,
// the publication of every document job that left no success record is undone first, so that
// a killed batch leaves no incomplete set of images in a destination. Returns how many went.
// Never throws.
int remove_abandoned_workspaces(const std::filesystem::path& temp) noexcept;

// Removes the abandoned staging folders (".tessvane-…") directly in `output`. Returns how many
// went. Never throws.
int remove_abandoned_stages(const std::filesystem::path& output) noexcept;

} // namespace tessvane
