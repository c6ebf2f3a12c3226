#include "base/interface_translation.h"

#include "base/texts.h"

#include <QCoreApplication>
#include <QTranslator>

#include <atomic>
#include <cstdlib>

// Outside any namespace, as Qt's resource initialisation requires.
static void load_translation_resources() {
    Q_INIT_RESOURCE(tessvane_translations);
}

namespace tessvane {

namespace {

std::atomic<Language> chosen{Language::Chinese};

// Loaded once, never unloaded: texts may be looked up from any thread at any time.
QTranslator& english_catalogue() {
    static QTranslator* catalogue = [] {
        load_translation_resources();
        auto* loaded = new QTranslator;
        if (!loaded->load(QStringLiteral(":/i18n/tessvane_en.qm"))) {
            qWarning("tessvane: the English catalogue is missing from the program's resources");
        }
        return loaded;
    }();
    return *catalogue;
}

} // namespace

QString Texts::tr(const char* source, const char* disambiguation, int n) {
    if (chosen.load(std::memory_order_relaxed) == Language::English) {
        QString translated = english_catalogue().translate(context, source, disambiguation, n);
        if (!translated.isEmpty()) {
            return translated;
        }
    }
    QString own = QString::fromUtf8(source);
    if (n >= 0) {
        own.replace(QStringLiteral("%n"), QString::number(n));
    }
    return own;
}

void use_interface_language(Language language) {
    chosen.store(language, std::memory_order_relaxed);
#ifdef _WIN32
    _putenv_s(language_variable, language_code(language).c_str());
#else
    setenv(language_variable, language_code(language).c_str(), 1);
#endif
    if (QCoreApplication::instance() == nullptr) {
        return;
    }
    QTranslator& catalogue = english_catalogue();
    QCoreApplication::removeTranslator(&catalogue);
    if (language == Language::English) {
        QCoreApplication::installTranslator(&catalogue);
    }
}

Language interface_language() {
    return chosen.load(std::memory_order_relaxed);
}

} // namespace tessvane
