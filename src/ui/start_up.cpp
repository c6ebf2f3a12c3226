#include "ui/start_up.h"

#include "base/interface_translation.h"
#include "base/texts.h"
#include "platform/display.h"
#include "platform/exit_signals.h"
#include "platform/start_checks.h"
#include "ui/app_identity.h"
#include "ui/language_choice.h"
#include "ui/main_window.h"
#include "ui/qt_translations.h"
#include "ui/resources.h"

#include <QApplication>
#include <QFileInfo>
#include <QSettings>
#include <QStyleFactory>

#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace tessvane::ui {

QStringList sources_from_arguments(const QStringList& arguments) {
    QStringList sources;
    for (const QString& argument : arguments.mid(1)) {
        const QFileInfo info(argument);
        if (!argument.startsWith(QLatin1Char('-')) && info.exists()) {
            sources << info.absoluteFilePath();
        }
    }
    return sources;
}

int run_window(MainWindow& window) {
    // A close that is refused while a batch stops comes again from the window itself once the
    // batch has ended, and closing the last window ends the event loop.
    const ExitSignalWatch watch([&window] {
        if (window.close()) {
            QCoreApplication::quit();
        }
    });
    window.show();
    return QApplication::exec();
}

namespace {

// While the application object connects to the display, Qt's messages are held back: when the
// platform cannot be started (a display that does not answer), Qt ends the process with a fatal
// message in English; the user gets the program's own message and exit code 1 instead. When the
// connection succeeds, what was held back is passed on.
class DisplayConnectionGuard {
public:
    DisplayConnectionGuard() { previous_ = qInstallMessageHandler(&DisplayConnectionGuard::hold); }
    ~DisplayConnectionGuard() { release(); }
    DisplayConnectionGuard(const DisplayConnectionGuard&) = delete;
    DisplayConnectionGuard& operator=(const DisplayConnectionGuard&) = delete;

    void release() {
        if (!active_) {
            return;
        }
        active_ = false;
        qInstallMessageHandler(previous_);
        for (const Held& message : held_) {
            qt_message_output(message.type, QMessageLogContext(), message.text);
        }
        held_.clear();
    }

private:
    struct Held {
        QtMsgType type;
        QString text;
    };

    static void hold(QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtFatalMsg) {
            report_start_failure(
                text(Texts::tr("无法启动：无法连接图形显示（%1）。请在桌面环境中启动 "
                               "Tessvane，或用 tessvane-batch 在命令行转换文档。"),
                     display_names()));
            std::_Exit(1);
        }
        held_.push_back({type, message});
    }

    // The settings that name the display, as "DISPLAY=:1".
    static QString display_names() {
        QStringList names;
        for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
            const QByteArray value = qgetenv(name);
            if (!value.isEmpty()) {
                names << QString::fromUtf8(name) + QLatin1Char('=') + QString::fromLocal8Bit(value);
            }
        }
        return names.join(Texts::tr("，", "between the items of a list"));
    }

    static inline QtMessageHandler previous_ = nullptr;
    static inline std::vector<Held> held_;
    bool active_ = true;
};

} // namespace

int run_window_program(int argc, char** argv) {
    set_taskbar_identity(TASKBAR_IDENTITY.toStdString());
    // Chosen first, so that a start that fails says so in the user's language. The settings
    // store needs no application object when it is named.
    const Language language = start_up_language(
        process_environment, stored_language(QSettings(ORGANISATION, SETTINGS_APPLICATION)));
    use_interface_language(language);

    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
#if QT_VERSION >= QT_VERSION_CHECK(5, 14, 0)
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
#endif

    if (!display_available()) {
        report_start_failure(
            text(Texts::tr("无法启动：没有可用的图形显示（未设置 DISPLAY）。请在桌面环境中启动 "
                           "Tessvane，或用 tessvane-batch 在命令行转换文档。")));
        return 1;
    }
    const std::string missing = missing_window_component();
    if (!missing.empty()) {
        report_start_failure(
            text(Texts::tr("缺少运行依赖：%1\n请确认 Qt 5 及其平台插件、MuPDF、libjpeg、"
                           "libwebp、zlib 等运行库已正确安装或打包。"),
                 missing));
        return 1;
    }

    DisplayConnectionGuard guard;
    QApplication application(argc, argv);
    guard.release();
    // Again now that the application exists: the catalogues go into it before any widget is
    // built.
    use_interface_language(language);
    install_qt_translations();
    QApplication::setApplicationName(APP_NAME);
    QApplication::setOrganizationName(ORGANISATION);
    // Lets Wayland desktops match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(DESKTOP_ID);
    QApplication::setWindowIcon(QIcon(resource_path(QStringLiteral("icon.ico"))));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    // An error that ends the program unwinds through the window, which takes its temporary
    // files with it.
    try {
        MainWindow window;
        if (const QStringList sources = sources_from_arguments(QApplication::arguments());
            !sources.isEmpty()) {
            window.set_sources(sources, false);
        }
        return run_window(window);
    } catch (const std::exception& e) {
        report_start_failure(text(Texts::tr("Tessvane 因错误而结束：%1"), e.what()));
        return 1;
    }
}

} // namespace tessvane::ui
