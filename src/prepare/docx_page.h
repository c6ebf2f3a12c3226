#pragma once
// The HTML writer of the built-in DOCX route: the body tree as a plain page, written through a
// buffered sink with a size cap, so that markup whose output grows faster than its input (a
// picture inside nested drawings is listed once for every enclosing drawing) cannot fill the
// disk.

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>

namespace tessvane {

class JobContext;

namespace docx {

class Tree;

// Writes the page of the body in `tree` to `target` as UTF-8, replacing a file left there;
// `media` maps relationship ids to the escaped URIs of the copied pictures. The page head is
// written first. Fails (Error) when the tree has no body or once the page would outgrow `limit`
// bytes, with a SystemError when the file cannot be written, or with Cancelled (tested per body
// element and per paragraph). After a failure `target` may be left incomplete.
void write_page(const Tree& tree, const std::unordered_map<std::string, std::string>& media,
                const std::filesystem::path& target, std::uint64_t limit,
                const JobContext& context);

} // namespace docx

} // namespace tessvane
