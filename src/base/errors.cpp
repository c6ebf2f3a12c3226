#include "base/errors.h"

#include "base/system_error_text.h"
#include "base/texts.h"
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <typeinfo>

namespace tessvane {

Cancelled::Cancelled() : Cancelled(text(Texts::tr("已停止"))) {}

void throw_system_error(const std::string& what, int code) {
    std::string message =
        what.empty() ? system_error_text(code) : what + ": " + system_error_text(code);
    throw SystemError(message, code);
}

std::string error_kind_name(const std::exception& error) {
    const char* mangled = typeid(error).name();
    int status = 0;
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && readable != nullptr) ? readable : mangled;
    std::free(readable);
    return name;
}

} // namespace tessvane
