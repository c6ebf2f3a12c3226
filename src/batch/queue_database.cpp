#include "batch/queue_database.h"

namespace tessvane {

Database open_queue_database(const std::filesystem::path& path) {
    Database queue = Database::open(path);
    // Nobody else opens the file, and it does not outlive a crash (the workspace is removed
    // as abandoned): no file locks, no disk syncs, and a rollback journal kept in memory, so
    // that the commit after every scanned folder costs the writes of its pages and nothing more.
    // Pages of 16 KiB hold a folder's rows in a few pages, so such a commit is a few writes.
    queue.exec("PRAGMA page_size=16384");
    queue.exec("PRAGMA locking_mode=EXCLUSIVE");
    queue.exec("PRAGMA journal_mode=MEMORY");
    queue.exec("PRAGMA synchronous=OFF");
    queue.exec("PRAGMA cache_size=-4096");
    return queue;
}

} // namespace tessvane
