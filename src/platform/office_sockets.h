#pragma once
// The local sockets LibreOffice makes for itself and leaves behind when it is ended from
// outside (a stop, a time limit, the end of a batch): one per user installation (its
// single-instance pipe) and one per pipe it accepts connections on.

#include <string>

namespace tessvane {

// Removes the sockets of the LibreOffice that used the user installation `profile_url` (the
// file URL given as -env:UserInstallation) and, when not empty, accepted on the pipe
// `pipe_name`. Only sockets of this user are removed. Nothing on Windows, whose named pipes end
// with their process. Never throws.
void remove_office_sockets(const std::string& profile_url, const std::string& pipe_name) noexcept;

} // namespace tessvane
