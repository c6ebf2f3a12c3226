/*
 * Deletes a TempDir's tree, quietly or with an exception; an empty path means nothing is owned.
 */
#include "platform/temp_dir.h"

#include "base/errors.h"
#include "base/system_error_text.h"

#include <system_error>
#include <utility>

namespace tessvane {

TempDir::~TempDir() {
    remove();
}

TempDir::TempDir(TempDir&& other) noexcept : path_(std::exchange(other.path_, {})) {}

void TempDir::remove() noexcept {
    if (!path_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        path_.clear();
    }
}

void TempDir::remove_checked() {
    if (path_.empty()) {
        return;
    }
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    if (ec) {
        throw SystemError(system_error_text(ec), ec.value());
    }
    // Cleared only on success, so after a failure a later call or the destructor tries again.
    path_.clear();
}

} // namespace tessvane
