#pragma once
// The platform's rules for path text (UTF-8): how paths compare, which environment-variable
// forms a path may use, where the home folder is and how links are resolved. None of these
// functions throws.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessvane {

// The platform's rule for comparing paths: on Windows letters become lower case and every '/'
// becomes '\'; elsewhere the text is returned unchanged.
std::string fold_path_case(std::string_view path);

// The value of the environment variable `name`, or nullopt when it is not set. Names compare as
// the platform compares them (without regard to case on Windows).
std::optional<std::string> environment_variable(const std::string& name);

// True when the platform writes variable references as %NAME% as well as $NAME and ${NAME}.
bool uses_percent_variables() noexcept;

// The current user's home folder, or nullopt when none is known.
std::optional<std::string> home_folder();

// `path` (absolute and lexically normal) with symbolic links, and on Windows junctions, resolved
// as far as the path exists; the part that does not exist is appended as written. When the file
// system cannot answer, `path` is returned as it is.
std::filesystem::path resolve_links(const std::filesystem::path& path);

// The longest file name the platform's file systems take, in the units they count it in (see
// name_units).
inline constexpr std::size_t max_name_units = 255;

// The length of a file name as the platform's file systems count it: UTF-8 bytes on POSIX
// systems, UTF-16 code units on Windows.
std::size_t name_units(std::u32string_view name) noexcept;

} // namespace tessvane
