#pragma once
// Scans the chosen files and folders of a batch into the queue database.

#include <cstdint>

namespace tessvane {

class BatchWorker;
class Database;

// Creates the queue schema (tables files, dirs, names), queues every document of
// worker.paths once (breadth-first, links inside folders never followed), logs unreadable
// paths, keeps worker state `total`/`current` up to date, and returns the number of queued
// documents. Throws Cancelled on a stop.
std::int64_t collect(Database& database, BatchWorker& worker);

} // namespace tessvane
