#pragma once
// Scans the chosen files and folders of a batch into the queue database.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tessvane {

class BatchWorker;
class Database;

struct ScanCount {
    std::int64_t shard = 0; // queued documents of worker.shard: those the batch converts
    std::int64_t all = 0;   // queued documents of every shard; `shard` when there is one only
};

// Creates the queue schema (tables files, dirs, names), queues every document of
// worker.paths once (breadth-first, links inside folders never followed), logs unreadable
// paths, keeps worker state `total`/`current` up to date (both count the documents of
// worker.shard), and returns the number of queued documents. Throws Cancelled on a stop. Every
// document is queued with its shard of worker.shard.count (shard.h), whichever shard this batch
// converts: a document that two chosen paths reach is queued once, by the first, on every
// machine alike.
ScanCount collect(Database& database, BatchWorker& worker);

// Files that pass the filter are inserted this many at a time, by one statement with as many
// rows: most of the cost of a one-row insert is the statement's own start and end.
constexpr std::size_t file_insert_batch = 64;

// The statement that queues `rows` files (1 to file_insert_batch): source, key, relative and
// shard for each, in that order; a file whose key is queued already is left out.
std::string file_insert_sql(std::size_t rows);

} // namespace tessvane
