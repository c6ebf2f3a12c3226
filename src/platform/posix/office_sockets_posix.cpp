#ifndef _WIN32
#include "platform/office_sockets.h"

#include <QCryptographicHash>
#include <QString>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace tessvane {

namespace {

// LibreOffice names its single-instance pipe after the MD5 of the installation URL's UTF-16
// text, and puts every pipe in /tmp (or /var/tmp) as "OSL_PIPE_<uid>_<name>".
std::string single_instance_name(const std::string& profile_url) {
    const QString url = QString::fromStdString(profile_url);
    const QByteArray utf16(reinterpret_cast<const char*>(url.utf16()),
                           static_cast<int>(url.size() * 2));
    // Each byte in hexadecimal without a leading zero, as LibreOffice writes it.
    std::string name = "SingleOfficeIPC_";
    for (const char byte : QCryptographicHash::hash(utf16, QCryptographicHash::Md5)) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%x", static_cast<unsigned char>(byte));
        name += digits;
    }
    return name;
}

void remove_socket(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::getuid()) {
        ::unlink(path.c_str());
    }
}

} // namespace

void remove_office_sockets(const std::string& profile_url, const std::string& pipe_name) noexcept {
    try {
        const std::string user = std::to_string(::getuid());
        for (const char* folder : {"/tmp", "/var/tmp"}) {
            const std::string prefix = std::string(folder) + "/OSL_PIPE_" + user + "_";
            remove_socket(prefix + single_instance_name(profile_url));
            if (!pipe_name.empty()) {
                remove_socket(prefix + pipe_name);
            }
        }
    } catch (...) {
    }
}

} // namespace tessvane
#endif
