#pragma once
// The manual page tessvane-batch(1) in roff, written at build time from the rows that --help
// shows.

#include <string>

namespace tessvane {

std::string batch_man_page();

} // namespace tessvane
