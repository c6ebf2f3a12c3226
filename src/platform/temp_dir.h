#pragma once
// A uniquely named directory that is removed with everything in it when its owner ends.

#include <cstddef>
#include <filesystem>
#include <string>

namespace tessvane {

class TempDir {
public:
    // Creates parent/<prefix><random>. Throws SystemError.
    TempDir(const std::filesystem::path& parent, const std::string& prefix);
    ~TempDir();
    TempDir(TempDir&& other) noexcept;
    TempDir& operator=(TempDir&&) = delete;
    TempDir(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Removes the directory now; errors are ignored. Safe to call twice.
    void remove() noexcept;
    // Removes the directory now and reports a failure (SystemError with the system's text).
    void remove_checked();

private:
    std::filesystem::path path_;
};

// The system's folder for temporary files.
std::filesystem::path system_temp_folder();

// The longest path, in bytes, that a local socket (AF_UNIX) can be bound to, which programs such
// as browsers create in their folder for temporary files; 0 on Windows, where they use none.
std::size_t local_socket_path_limit() noexcept;

} // namespace tessvane
