#pragma once
// The ZIP member reader of the built-in DOCX route: a package opened for reading with libzip
// and the data of its members, each read through a byte count that stops as soon as the data
// outgrows the size the archive records for it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

struct zip;
struct zip_file;

namespace tessvane {

class JobContext;

namespace docx {

constexpr std::size_t chunk_bytes = 262144; // copy and parse chunk

// A ZIP archive opened for reading. Owns the libzip handle. Fails (Error) with the archive
// reader's description.
class Archive {
public:
    explicit Archive(const std::filesystem::path& path);
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    ::zip* get() const noexcept { return zip_; }

    // Index of the member with exactly this name, or nullopt.
    std::optional<std::uint64_t> find(const std::string& name) const;
    // Like find, but a missing member fails with the archive reader's description.
    std::uint64_t require(const std::string& name) const;
    // The uncompressed size the archive records for a member.
    std::uint64_t recorded_size(std::uint64_t index, const std::string& name) const;

private:
    ::zip* zip_ = nullptr;
};

// The data of one member, read in pieces. Owns the libzip file handle. Never yields more than
// the recorded size: a member whose data goes on beyond it fails at the first extra byte.
class MemberReader {
public:
    MemberReader(const Archive& archive, std::uint64_t index, std::string name);
    ~MemberReader();
    MemberReader(const MemberReader&) = delete;
    MemberReader& operator=(const MemberReader&) = delete;

    std::uint64_t recorded_size() const noexcept { return expected_; }

    // Fills up to `capacity` bytes; 0 means the member has ended.
    std::size_t read(char* buffer, std::size_t capacity);

private:
    std::string name_;
    std::uint64_t expected_ = 0;
    std::uint64_t done_ = 0;
    ::zip_file* file_ = nullptr;
};

// Copies a member into a new file at `path` in chunks, with a stop test before each. A file
// left at `path` is replaced; after a failure none is left.
void copy_member(const Archive& archive, std::uint64_t index, const std::string& name,
                 const std::filesystem::path& path, const JobContext& context);

} // namespace docx

} // namespace tessvane
