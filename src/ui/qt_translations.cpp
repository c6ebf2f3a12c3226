#include "ui/qt_translations.h"

#include "base/interface_translation.h"
#include "platform/program_location.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTranslator>

namespace tessvane::ui {

bool install_qt_translations() {
    static QPointer<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    if (interface_language() != Language::Chinese) {
        return true;
    }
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
            installed = translator;
            return true;
        }
    }
    delete translator;
    return false;
}

} // namespace tessvane::ui
