#pragma once
// The bash completion of tessvane-batch, written at build time from the rows that --help shows:
// every flag, the choices of an option that has them, and paths where a value is a path.

#include <string>

namespace tessvane {

std::string batch_bash_completion();

} // namespace tessvane
