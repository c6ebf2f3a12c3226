/*
 * Creates the uniquely named directory that a TempDir owns, and supplies the system's temporary
 * folder and the socket path limit.
 */
#ifndef _WIN32
#include "base/errors.h"
#include "base/texts.h"
#include "platform/temp_dir.h"

#include <cerrno>
#include <cstdlib>
#include <sys/un.h>
#include <utility>
#include <vector>

namespace tessvane {

TempDir::TempDir(const std::filesystem::path& parent, const std::string& prefix) {
    std::string pattern = (parent / (prefix + "XXXXXX")).string();
    // mkdtemp replaces the six X characters in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        // Saved first, because building the message may change errno.
        const int error_number = errno;
        throw_system_error(text(Texts::tr("无法创建临时目录 %1"), pattern), error_number);
    }
    path_ = std::filesystem::path(buffer.data());
}

std::filesystem::path system_temp_folder() {
    std::error_code ec;
    auto p = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path("/tmp") : p;
}

std::size_t local_socket_path_limit() noexcept {
    return sizeof(sockaddr_un::sun_path) - 1; // the last byte holds the terminating NUL
}

} // namespace tessvane
#endif
