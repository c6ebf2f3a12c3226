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

QStringList resource_candidates(const QString& resource_dir, const QString& executable_dir,
                                bool packaged, const QString& started_as) {
    QStringList candidates;
    if (!resource_dir.isEmpty()) {
        candidates << resource_dir;
    }
    candidates << executable_dir;
    const bool exe = started_as.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive);
    const bool has_folder =
        started_as.contains(QLatin1Char('/')) || started_as.contains(QLatin1Char('\\'));
    if (packaged && exe && has_folder) {
        candidates << QFileInfo(started_as).absolutePath();
    }
    return candidates;
}

QString resource_path(const QString& name) {
    const QStringList arguments = QCoreApplication::arguments();
    const QStringList candidates =
        resource_candidates(resource_directory(), executable_directory(), is_packaged(),
                            arguments.isEmpty() ? QString() : arguments.first());
    for (const QString& folder : candidates) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isFile()) {
            return path;
        }
    }
    return QDir(candidates.first()).filePath(name);
}

} // namespace tessvane::ui
