#pragma once
// Numbers shown to the user with their digits grouped.

#include <cstdint>
#include <string>

namespace tessvane {

// "13617" -> "13,617"; a negative number keeps its sign in front.
std::string group_digits(std::int64_t value);

} // namespace tessvane
