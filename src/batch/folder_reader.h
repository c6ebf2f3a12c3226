#pragma once
// Lists one folder ahead on a thread of its own, so that reading the next folder overlaps with
// queueing the entries of this one. A listing is complete or not given at all: a folder with
// more entries than a read-ahead may hold is left to the caller to list itself, which keeps the
// memory bounded.

#include "platform/folder_listing.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace tessvane {

struct ListedEntry {
    std::string name;
    EntryKind kind = EntryKind::Other;
    std::error_code error;
};

struct FolderListing {
    std::vector<ListedEntry> entries; // in listing order
    std::error_code error;            // what ended the listing early, if anything
};

class FolderReader {
public:
    static constexpr std::size_t default_max_entries = 16384;

    explicit FolderReader(std::size_t max_entries = default_max_entries);
    // Abandons a listing in progress and stops the thread.
    ~FolderReader();
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    // Starts listing `folder`, dropping what an earlier request left untaken.
    void request(const std::string& folder);
    // The listing of `folder` if it was the last one requested and fitted; waits for it.
    // Nothing otherwise, and the caller lists the folder itself.
    std::optional<FolderListing> take(const std::string& folder);

private:
    void loop();

    const std::size_t max_entries_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string folder_;   // the folder requested
    bool pending_ = false; // requested and not yet listed
    bool ready_ = false;   // listed, result below
    bool fitted_ = false;
    FolderListing result_;
    std::atomic<bool> abandon_{false}; // the listing running is no longer wanted
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace tessvane
