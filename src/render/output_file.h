#pragma once
// A file being written from scratch, with every write and the final close checked.

#include <cstddef>
#include <filesystem>
#include <fstream>

namespace tessvane {

// Owns one file opened for writing bytes (created or truncated). Writes go straight to the
// operating system; callers batch their bytes themselves. `close` reports a failure to finish
// the file; the destructor only releases it. Touches no global state, so one instance may be
// used from any single thread at a time.
class OutputFile {
public:
    // Creates or truncates `path`. Throws SystemError with the system's description.
    explicit OutputFile(const std::filesystem::path& path);
    ~OutputFile() = default;
    OutputFile(OutputFile&&) noexcept = default;
    OutputFile& operator=(OutputFile&&) noexcept = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Writes all `size` bytes. Throws SystemError (for example when the disk is full).
    void write(const void* data, std::size_t size);
    // Same, without throwing: returns 0, or the errno value of the failure.
    int try_write(const void* data, std::size_t size) noexcept;
    // Closes the file and reports a failure to do so. Throws SystemError.
    void close();
    // Closes the file if it is open, ignoring errors; what was written stays.
    void abandon() noexcept;

    bool is_open() const { return file_.is_open(); }
    const std::filesystem::path& path() const { return path_; }
    // Throws the SystemError for an errno value returned by `try_write`.
    [[noreturn]] void fail(int code) const;

private:
    std::filesystem::path path_;
    std::filebuf file_;
};

} // namespace tessvane
