#pragma once
// Conversions between UTF-8 text and filesystem paths.

#include <filesystem>
#include <string>
#include <string_view>

namespace tessvane {

inline std::filesystem::path utf8_path(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string path_utf8(const std::filesystem::path& path) {
    const std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

} // namespace tessvane
