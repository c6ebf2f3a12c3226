/*
 * Gives the POSIX answers to questions about paths: names are measured in UTF-8 bytes, case is
 * left as it is, and percent variables are not used. Lookups that find nothing return nullopt, and
 * resolve_links hands back its input when resolving fails.
 */
#ifndef _WIN32
#include "platform/path_rules.h"

#include <cstdlib>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace tessvane {

std::size_t name_units(std::u32string_view name) noexcept {
    std::size_t bytes = 0;
    for (const char32_t c : name) {
        // An "a" takes 1 byte, "é" 2, "€" 3 and an emoji 4, so "a€" counts as 4.
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    }
    return bytes;
}

std::string fold_path_case(std::string_view path) {
    return std::string(path);
}

std::optional<std::string> environment_variable(const std::string& name) {
    // Names in the environment end at the first "=", so such a name cannot exist.
    if (name.empty() || name.find('=') != std::string::npos) {
        return std::nullopt;
    }
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

bool uses_percent_variables() noexcept {
    return false;
}

std::optional<std::string> home_folder() {
    if (auto home = environment_variable("HOME")) {
        return home;
    }
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no limit, and 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // A user without an entry is no error: the call returns 0 and leaves found null.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr) {
        return std::nullopt;
    }
    return std::string(found->pw_dir);
}

std::filesystem::path resolve_links(const std::filesystem::path& path) {
    // weakly_canonical resolves the longest existing leading part with realpath semantics and
    // appends the rest lexically normalised.
    std::error_code ec;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
    if (ec || resolved.empty()) {
        return path;
    }
    return resolved;
}

} // namespace tessvane
#endif
