#pragma once
// The order in which a folder's entries are taken: by name, with runs of digits compared as
// numbers ("2" before "10"), so that the same folder gives the same order, and the same names,
// on every file system and in every shard.

#include <string_view>

namespace tessvane {

// True when `a` comes before `b`: runs of ASCII digits compare by value (then the shorter
// spelling, "7" before "007"), everything else byte by byte. A strict weak order that tells
// every two different names apart.
bool natural_less(std::string_view a, std::string_view b) noexcept;

} // namespace tessvane
