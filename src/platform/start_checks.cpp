/*
 * Picks the Qt platform plugin's name, looks for its file in Qt's library folders and loads it as
 * a trial; if that fails, the error text is searched for the missing library's name.
 */
#include "platform/start_checks.h"

#include "base/texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QRegularExpression>

#include <cstdlib>

namespace tessvane {
namespace {

QString platform_plugin_name() {
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    if (chosen != nullptr && *chosen != '\0') {
        // Options after the first colon are dropped: "minimal:enable_fonts" gives "minimal".
        return QString::fromLocal8Bit(chosen).section(QLatin1Char(':'), 0, 0);
    }
#ifdef _WIN32
    return QStringLiteral("windows");
#else
    return QStringLiteral("xcb");
#endif
}

QString find_platform_plugin(const QString& name) {
#ifdef _WIN32
    const QString file = QStringLiteral("q%1.dll").arg(name);
#else
    const QString file = QStringLiteral("libq%1.so").arg(name);
#endif
    // The first folder with the file wins; "xcb" looks for platforms/libqxcb.so.
    for (const QString& folder : QCoreApplication::libraryPaths()) {
        const QString path = QDir(folder).filePath(QStringLiteral("platforms/") + file);
        if (QFileInfo::exists(path)) {
            return path;
        }
    }
    return {};
}

} // namespace

std::string missing_window_component() {
    const QString name = platform_plugin_name();
    const QString plugin = find_platform_plugin(name);
    if (plugin.isEmpty()) {
        return text(Texts::tr("Qt 平台插件 %1"), name);
    }
    QLibrary library(plugin);
    if (library.load()) {
        return {};
    }
    // "Cannot load library …/libqxcb.so: (libxcb-icccm.so.4: cannot open shared object file: …)"
    static const QRegularExpression missing(
        QStringLiteral(R"(([\w.+-]+\.(?:so[.\d]*|dll)): cannot open)"));
    // In the sample above, libqxcb.so is followed by ": (" and does not match, so the capture is
    // libxcb-icccm.so.4.
    const QRegularExpressionMatch match = missing.match(library.errorString());
    if (match.hasMatch()) {
        return match.captured(1).toStdString();
    }
    return QFileInfo(plugin).fileName().toStdString();
}

} // namespace tessvane
