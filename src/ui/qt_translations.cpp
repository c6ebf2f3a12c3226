#include "ui/qt_translations.h"

#include "platform/program_location.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTranslator>

namespace tessvane::ui {

bool install_qt_translations() {
    // Qt's own folder first; a program packaged with its libraries keeps them beside itself.
    const QStringList folders = {
        QLibraryInfo::location(QLibraryInfo::TranslationsPath),
        QString::fromStdString(application_directory()) + QStringLiteral("/translations"),
    };
    const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    auto* translator = new QTranslator(QCoreApplication::instance());
    for (const QString& folder : folders) {
        if (translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
    }
    delete translator;
    return false;
}

} // namespace tessvane::ui
