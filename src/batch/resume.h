#pragma once
// Resuming a batch that ran before (a shard retried by a scheduler): the documents its newest
// report says were converted, whose images are all still in the destination, are not converted
// again.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tessvane {

struct Shard;

// A document converted before, as its report row has it.
struct FinishedDocument {
    std::vector<std::string> row; // the report's fields, as written
    std::int64_t images = 0;
};

// The documents of the newest report in `destination` of the same shard (or of a whole batch)
// whose status is 成功 or 跳过 and whose images all still exist, keyed by source path. Nothing
// when there is no such report or it cannot be read. Never throws.
std::map<std::string, FinishedDocument> finished_documents(const std::filesystem::path& destination,
                                                           const Shard& shard) noexcept;

// The status word of a document that a resumed batch did not convert again.
inline constexpr const char* skipped_status_word = "跳过";

} // namespace tessvane
