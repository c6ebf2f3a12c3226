#pragma once
// The batch's queue of sources: a database in the batch's workspace, used by one connection
// and thrown away with the workspace.

#include "store/database.h"

#include <filesystem>

namespace tessvane {

// Opens (creating) the queue database at `path` for the batch's single connection.
Database open_queue_database(const std::filesystem::path& path);

} // namespace tessvane
