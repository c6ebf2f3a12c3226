#pragma once
// The page-range syntax of the options ("1-5,8,10-"): validation and page selection.

#include <string>
#include <utility>
#include <vector>

namespace tessvane {

// Returns when `text` (UTF-8) is blank or a valid page range; otherwise throws Error with the
// format message or, for an item like "5-3", the order message.
void validate_range(const std::string& text);

// Validates `text` as validate_range does, then returns the selected pages of a document with
// `count` pages as ascending, disjoint, non-adjacent zero-based inclusive intervals. Blank text
// selects every page. Items lying wholly past the last page are dropped, so the list may be
// empty. Page numbers of any size are accepted; those past the document are simply cut off.
std::vector<std::pair<int, int>> page_intervals(const std::string& text, int count);

} // namespace tessvane
