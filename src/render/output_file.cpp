#include "render/output_file.h"

#include "base/errors.h"
#include "platform/utf8_path.h"

#include <algorithm>
#include <cerrno>
#include <ios>
#include <limits>

namespace tessvane {

namespace {

// errno after a failed stream call; the library may leave it unset on some paths.
int last_error() {
    return errno != 0 ? errno : EIO;
}

} // namespace

OutputFile::OutputFile(const std::filesystem::path& path) : path_(path) {
    // Unbuffered: every write reaches the system at once, so its failure is seen at once.
    file_.pubsetbuf(nullptr, 0);
    errno = 0;
    if (file_.open(path, std::ios::out | std::ios::binary | std::ios::trunc) == nullptr) {
        fail(last_error());
    }
}

int OutputFile::try_write(const void* data, std::size_t size) noexcept {
    if (!file_.is_open()) {
        return EBADF;
    }
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const std::size_t piece =
            std::min<std::size_t>(size, static_cast<std::size_t>(std::numeric_limits<int>::max()));
        errno = 0;
        const std::streamsize done = file_.sputn(bytes, static_cast<std::streamsize>(piece));
        if (done <= 0) {
            return last_error();
        }
        bytes += done;
        size -= static_cast<std::size_t>(done);
    }
    return 0;
}

void OutputFile::write(const void* data, std::size_t size) {
    if (const int code = try_write(data, size); code != 0) {
        fail(code);
    }
}

void OutputFile::close() {
    if (!file_.is_open()) {
        return;
    }
    errno = 0;
    if (file_.close() == nullptr) {
        fail(last_error());
    }
}

void OutputFile::abandon() noexcept {
    if (file_.is_open()) {
        file_.close();
    }
}

void OutputFile::fail(int code) const {
    throw_system_error(path_utf8(path_), code);
}

} // namespace tessvane
