#include "batch/folder_reader.h"

#include <utility>

namespace tessvane {

namespace {

// Thrown inside the listing to end it early; never leaves the reader.
struct ListingEnded {};

} // namespace

FolderReader::FolderReader(std::size_t max_entries)
    : max_entries_(max_entries), thread_([this] { loop(); }) {}

FolderReader::~FolderReader() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        abandon_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void FolderReader::request(const std::string& folder) {
    {
        std::unique_lock lock(mutex_);
        // A listing still running is cut short; wait for the thread to be free again.
        abandon_ = true;
        wake_.wait(lock, [&] { return !pending_; });
        abandon_ = false;
        folder_ = folder;
        pending_ = true;
        ready_ = false;
        result_ = FolderListing();
    }
    wake_.notify_all();
}

std::optional<FolderListing> FolderReader::take(const std::string& folder) {
    std::unique_lock lock(mutex_);
    if (folder_ != folder || (!pending_ && !ready_)) {
        return std::nullopt;
    }
    wake_.wait(lock, [&] { return !pending_; });
    ready_ = false;
    folder_.clear();
    if (!fitted_) {
        return std::nullopt;
    }
    return std::exchange(result_, FolderListing());
}

void FolderReader::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || pending_; });
        if (stopping_) {
            return;
        }
        const std::string folder = folder_;
        lock.unlock();
        FolderListing listing;
        bool fitted = true;
        try {
            listing.error = list_folder(folder, [&](const FolderEntry& entry) {
                if (abandon_.load(std::memory_order_relaxed) ||
                    listing.entries.size() == max_entries_) {
                    throw ListingEnded{};
                }
                listing.entries.push_back({std::string(entry.name), entry.kind, entry.error});
            });
        } catch (...) {
            // Cut short, too large, or out of memory: the caller lists the folder itself.
            fitted = false;
            listing = FolderListing();
        }
        lock.lock();
        result_ = std::move(listing);
        fitted_ = fitted;
        pending_ = false;
        ready_ = true;
        wake_.notify_all();
    }
}

} // namespace tessvane
