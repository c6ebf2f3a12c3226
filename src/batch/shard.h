#pragma once
// Splits one batch over several processes, on one machine or many: each process scans the same
// sources and converts only the documents of its own shard. A document's shard follows from its
// path relative to the chosen folder it was found in (for a chosen file, its file name), so the
// split is the same wherever the sources are mounted and in whatever order folders are listed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessvane {

struct Shard {
    int index = 1; // 1 to count
    int count = 1; // 1: the whole batch

    bool whole() const noexcept { return count == 1; }
    bool operator==(const Shard&) const = default;
};

// The largest number of shards a batch can be split into.
constexpr int max_shards = 1000000;

// "K/N" in decimal digits with 1 ≤ K ≤ N ≤ max_shards; nullopt for anything else.
std::optional<Shard> parse_shard(std::string_view text);

// The 64-bit FNV-1a hash of `bytes`: fixed by its definition, the same on every machine and in
// every build.
std::uint64_t fnv1a_64(std::string_view bytes) noexcept;

// The spelling of a relative path (UTF-8) that its shard is computed from: separators as "/",
// characters in Unicode normalization form C (file systems that store decomposed names list
// them decomposed).
std::string shard_spelling(std::string_view relative);

// The shard (1 to count) of the document at `relative`, a path relative to its chosen folder.
int shard_of(std::string_view relative, int count);

// The part of a report's file name that names the shard: "_分片2of16".
std::string shard_tag(const Shard& shard);

} // namespace tessvane
