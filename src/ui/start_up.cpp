#include "ui/start_up.h"

#include "platform/display.h"
#include "platform/exit_signals.h"
#include "platform/start_checks.h"
#include "ui/app_identity.h"
#include "ui/main_window.h"
#include "ui/resources.h"

#include <QApplication>
#include <QFileInfo>
#include <QStyleFactory>

#include <exception>
#include <string>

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

int run_window_program(int argc, char** argv) {
    set_taskbar_identity(TASKBAR_IDENTITY.toStdString());

    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
#if QT_VERSION >= QT_VERSION_CHECK(5, 14, 0)
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
#endif

    if (!display_available()) {
        report_start_failure("无法启动：没有可用的图形显示（未设置 DISPLAY）。请在桌面环境中启动 "
                             "Tessvane，或用 tessvane-batch 在命令行转换文档。");
        return 1;
    }
    const std::string missing = missing_window_component();
    if (!missing.empty()) {
        report_start_failure("缺少运行依赖：" + missing +
                             "\n请确认 Qt 5 及其平台插件、MuPDF、libjpeg、libwebp、zlib 等运行库"
                             "已正确安装或打包。");
        return 1;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(APP_NAME);
    QApplication::setOrganizationName(ORGANISATION);
    // Lets Wayland desktops match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.quorvin.Tessvane"));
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
        report_start_failure(std::string("Tessvane 因错误而结束：") + e.what());
        return 1;
    }
}

} // namespace tessvane::ui
