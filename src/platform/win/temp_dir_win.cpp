/*
 * Creates uniquely named temporary directories and finds the system's folder for them. The TempDir
 * constructor draws random names and lets CreateDirectoryW decide whether each one is free, so no
 * separate existence test can race with another process.
 */
#ifdef _WIN32
#include "platform/temp_dir.h"

#include "base/errors.h"
#include "base/plain_text.h"
#include "platform/utf8_path.h"
#include "platform/win/win_error.h"
#include "platform/win/win_includes.h"

#include <random>
#include <system_error>
#include <utility>

namespace tessvane {

namespace {

// Eight lower-case letters and digits; names on Windows ignore case, so no upper case.
std::string random_suffix(std::mt19937_64& generator) {
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // Both bounds are inclusive: the array holds 36 characters and a terminating NUL, so sizeof is
    // 37 and the last usable index is 35.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
    std::string suffix(8, '0');
    for (char& c : suffix) {
        c = alphabet[pick(generator)];
    }
    return suffix;
}

std::mt19937_64 seeded_generator() {
    // Process id and tick count are mixed in so that the seed does not rest on random_device
    // alone.
    std::random_device device;
    std::seed_seq seed{device(), device(), static_cast<unsigned>(::GetCurrentProcessId()),
                       static_cast<unsigned>(::GetTickCount64())};
    return std::mt19937_64(seed);
}

} // namespace

TempDir::TempDir(const std::filesystem::path& parent, const std::string& prefix) {
    // One generator per thread, seeded at first use, so threads need no lock.
    thread_local std::mt19937_64 generator = seeded_generator();
    constexpr int attempts = 100;
    std::filesystem::path candidate;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        candidate = parent / utf8_path(prefix + random_suffix(generator));
        if (::CreateDirectoryW(candidate.c_str(), nullptr)) {
            path_ = candidate;
            return;
        }
        const DWORD error = ::GetLastError();
        // Only a name collision is worth another draw; an error such as a missing parent would
        // recur with every name.
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) {
            throw_windows_error_code(plain_text(QT_TRANSLATE_NOOP("Texts", "无法创建临时目录 %1"),
                                                {path_utf8(candidate)}),
                                     error);
        }
    }
    throw_windows_error_code(
        plain_text(QT_TRANSLATE_NOOP("Texts", "无法创建临时目录 %1"), {path_utf8(candidate)}),
        ERROR_ALREADY_EXISTS);
}

std::filesystem::path system_temp_folder() {
    // GetTempPathW answers with a trailing backslash and tells the needed size when the buffer
    // is too small.
    std::wstring buffer(MAX_PATH + 1, L'\0');
    for (;;) {
        const DWORD length = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0) {
            break;
        }
        // On success the length excludes the NUL and is below the buffer size; otherwise it is the
        // size needed, and the loop retries with a larger buffer.
        if (length < buffer.size()) {
            buffer.resize(length);
            std::filesystem::path folder(buffer);
            // "C:\Temp\" has an empty filename and becomes "C:\Temp"; a bare root such as "C:\"
            // has no relative path and stays whole.
            if (!folder.has_filename() && folder.has_relative_path()) {
                folder = folder.parent_path();
            }
            return folder;
        }
        buffer.assign(length + 1, L'\0');
    }
    std::error_code ec;
    auto folder = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path(L"C:\\Windows\\Temp") : folder;
}

std::size_t local_socket_path_limit() noexcept {
    return 0;
}

} // namespace tessvane
#endif
