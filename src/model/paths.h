#pragma once
// Paths typed, pasted or dropped by the user: expansion to an absolute path, the identity key
// that decides when two paths are the same file, and the path-list text of the source field
// (one plain path, a JSON array of strings, or a semicolon-separated list). All text is UTF-8.

#include <string>
#include <vector>

namespace tessvane {

// Trims white space, strips double quotes at both ends, turns a file: URL into a local path,
// expands environment variables and a leading '~', and makes the result absolute and lexically
// normal against the current folder. The path need not exist. Never throws for any text.
std::string expand_path(const std::string& value);

// The identity key of `path`: absolute, links resolved as far as the path exists, then folded
// by the platform's case rule. Equal keys mean the same file or folder.
std::string normalize(const std::string& path);

// The paths of a path-list text, expanded, in order of first occurrence, without duplicates
// (by identity key). Throws Error for a JSON array holding anything but strings, and for text
// beginning with '[' that is neither an existing path nor valid JSON.
std::vector<std::string> parse_paths(const std::string& value);

// The path-list text of `paths`: one path as it is, any other count as a JSON array.
std::string format_paths(const std::vector<std::string>& paths);

} // namespace tessvane
