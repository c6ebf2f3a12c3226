#pragma once
// The user's text for an operating-system error: the common ones in the program's own words,
// the system's description for the rest.

#include <string>
#include <system_error>

namespace tessvane {

std::string system_error_text(const std::error_code& error);

// An errno value.
std::string system_error_text(int code);

// A description the system or a library gave in the system's words (as strerror words it): the
// program's own text when it is one of the common errors, else unchanged.
std::string common_system_message(const std::string& description);

} // namespace tessvane
