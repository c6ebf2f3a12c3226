#ifdef _WIN32
#include "platform/office_sockets.h"

namespace tessvane {

void remove_office_sockets(const std::string&, const std::string&) noexcept {
    // Named pipes end with the process that made them.
}

} // namespace tessvane
#endif
