#include "batch/shard.h"

#include <QString>
#include <charconv>
#include <filesystem>

namespace tessvane {

namespace {

// A positive decimal number that is the whole of `text`, with no sign or blank.
std::optional<int> whole_number(std::string_view text) {
    int value = 0;
    const char* const end = text.data() + text.size();
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return std::nullopt;
    }
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<Shard> parse_shard(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) {
        return std::nullopt;
    }
    const auto index = whole_number(text.substr(0, slash));
    const auto count = whole_number(text.substr(slash + 1));
    if (!index || !count || *index < 1 || *index > *count || *count > max_shards) {
        return std::nullopt;
    }
    return Shard{*index, *count};
}

std::uint64_t fnv1a_64(std::string_view bytes) noexcept {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::string shard_spelling(std::string_view relative) {
    std::string text(relative);
    constexpr char native = static_cast<char>(std::filesystem::path::preferred_separator);
    if constexpr (native != '/') {
        for (char& c : text) {
            if (c == native) {
                c = '/';
            }
        }
    }
    bool ascii = true;
    for (const char c : text) {
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    if (ascii) {
        return text; // already in form C
    }
    return QString::fromStdString(text).normalized(QString::NormalizationForm_C).toStdString();
}

int shard_of(std::string_view relative, int count) {
    if (count <= 1) {
        return 1;
    }
    // The low bits of an FNV-1a hash depend only on the low bits of the bytes (for 4 shards,
    // "doc1" and "doc5" would always fall together): the finalizer of MurmurHash3 spreads every
    // bit over all of them before the remainder is taken.
    std::uint64_t hash = fnv1a_64(shard_spelling(relative));
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ULL;
    hash ^= hash >> 33;
    return static_cast<int>(hash % static_cast<std::uint64_t>(count)) + 1;
}

std::string shard_tag(const Shard& shard) {
    return "_分片" + std::to_string(shard.index) + "of" + std::to_string(shard.count);
}

} // namespace tessvane
