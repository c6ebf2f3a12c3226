#include "ui/resources.h"

#include "platform/program_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tessvane::ui {
namespace {

QString executable_directory() {
    return QString::fromStdString(application_directory());
}

bool started_as_exe() {
    const QStringList arguments = QCoreApplication::arguments();
    return !arguments.isEmpty() &&
           arguments.first().endsWith(QLatin1String(".exe"), Qt::CaseInsensitive);
}

// The folder of the program file as started (the first argument made absolute).
QString started_directory() {
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.isEmpty()) {
        return executable_directory();
    }
    return QFileInfo(arguments.first()).absolutePath();
}

} // namespace

QString resource_directory() {
    const QString own = executable_directory();
    if (own.isEmpty()) {
        return {};
    }
    const QString shared = QDir::cleanPath(own + QStringLiteral("/../share/tessvane"));
    return QFileInfo(shared).isDir() ? shared : QString();
}

bool is_packaged() {
    return !resource_directory().isEmpty() || started_as_exe();
}

QString resource_path(const QString& name) {
    QStringList candidates;
    const QString resources = resource_directory();
    if (!resources.isEmpty()) {
        candidates << resources;
    }
    candidates << executable_directory();
    if (is_packaged()) {
        candidates << started_directory();
    }
    for (const QString& folder : candidates) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isFile()) {
            return path;
        }
    }
    return QDir(candidates.first()).filePath(name);
}

} // namespace tessvane::ui
