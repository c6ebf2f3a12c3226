#pragma once
// ZIP archives made at test time (DOCX packages and broken variants of them).

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tessvane::test {

// One archive member: `data`, then `unit` repeated `repeat` times, then `suffix`. The repeated
// part is generated while the archive is written, so members of hundreds of megabytes cost no
// memory.
struct ZipMember {
    ZipMember(std::string member_name, std::string bytes, bool store = false)
        : name(std::move(member_name)), data(std::move(bytes)), stored(store) {}
    ZipMember(std::string member_name, std::string bytes, std::string repeated_unit,
              std::uint64_t repeat_count, std::string end = {})
        : name(std::move(member_name)), data(std::move(bytes)), unit(std::move(repeated_unit)),
          repeat(repeat_count), suffix(std::move(end)) {}

    std::string name;
    std::string data;
    std::string unit;
    std::uint64_t repeat = 0;
    std::string suffix;
    bool stored = false; // stored as is rather than deflated

    std::uint64_t size() const { return data.size() + unit.size() * repeat + suffix.size(); }
};

// Writes the members, in order, into a new archive at `path` (replaced if present).
void write_zip(const std::filesystem::path& path, const std::vector<ZipMember>& members);

// Overwrites the uncompressed size recorded for the member `name`, in its local header and in
// the central directory, leaving its data and CRC as they are: a member that lies about its size.
void set_recorded_size(const std::filesystem::path& path, const std::string& name,
                       std::uint32_t size);

} // namespace tessvane::test
