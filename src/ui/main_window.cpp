#include "ui/main_window.h"

#include "batch/batch_worker.h"
#include "ui/app_identity.h"
#include "ui/menu_bar_help.h"
#include "ui/path_edit.h"
#include "ui/resources.h"
#include "ui/style_sheet.h"
#include "ui/usage_instructions.h"
#include "ui/window_rules.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QTextEdit>

#include <cstdlib>
#include <mutex>

namespace tessvane::ui {
namespace {

// The windows' icon folders while they exist, for a process that ends by exit() with a window
// still alive (Qt's X11 platform does when the display goes away), which destroys no window.
struct LiveFolders {
    std::mutex mutex;
    QSet<QString> paths;
};

LiveFolders& live_folders() {
    static LiveFolders folders;
    return folders;
}

void remove_live_folders() {
    LiveFolders& folders = live_folders();
    const std::lock_guard lock(folders.mutex);
    for (const QString& path : folders.paths) {
        QDir(path).removeRecursively();
    }
}

void track_folder(const QTemporaryDir& folder, bool live) {
    if (!folder.isValid()) {
        return;
    }
    LiveFolders& folders = live_folders();
    static const bool at_exit = std::atexit(remove_live_folders) == 0;
    (void)at_exit;
    const std::lock_guard lock(folders.mutex);
    if (live) {
        folders.paths.insert(folder.path());
    } else {
        folders.paths.remove(folder.path());
    }
}

QSize primary_available_geometry() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry().size() : QSize(1920, 1040);
}

QList<QRect> screen_areas() {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        areas << screen->availableGeometry();
    }
    return areas;
}

} // namespace

MainWindow::MainWindow(WindowServices services, QWidget* parent)
    : QMainWindow(parent), ui_assets(QDir::tempPath() + QStringLiteral("/tessvane-ui-XXXXXX")),
      desktop_(services.desktop ? std::move(services.desktop) : system_desktop()),
      settings_(services.settings
                    ? std::move(services.settings)
                    : std::make_unique<QSettings>(ORGANISATION, SETTINGS_APPLICATION)),
      child_command_(std::move(services.child_command)) {
    setWindowTitle(app_title());
    setWindowIcon(QIcon(resource_path(QStringLiteral("icon.ico"))));

    available_screen_ = services.available_screen
                            ? std::move(services.available_screen)
                            : std::function<QSize()>(primary_available_geometry);
    available_screens_ = services.available_screens ? std::move(services.available_screens)
                                                    : std::function<QList<QRect>()>(screen_areas);
    const QSize available = available_screen_();
    const ScreenLayout layout = screen_layout(available);
    compact = layout.compact;

    QApplication::setFont(layout_font(compact));

    build_ui();
    prepare_style_icons();
    apply_style();
    restore_settings();

    setMinimumSize(minimum_window_size);
    resize(layout.initial_size);
    restore_geometry();

    timer.setInterval(120);
    connect(&timer, &QTimer::timeout, this, &MainWindow::refresh_progress);
    for (PathEdit* edit : {source_edit, output_edit}) {
        connect(edit, &QLineEdit::textChanged, this, &MainWindow::show_idle_detail);
    }
    show_idle_detail();

    append_log(QStringLiteral("支持 PDF、TXT、Word、HTML 等文档。选择路径后即可开始；"
                              "详细功能请查看顶部使用说明。"));
    // Last: a constructor that fails earlier leaves the folder to ui_assets alone.
    track_folder(ui_assets, true);
}

MainWindow::~MainWindow() {
    track_folder(ui_assets, false);
}

void MainWindow::build_menu() {
    QMenuBar* bar = menuBar();
    bar->setNativeMenuBar(false);
    bar->setAccessibleName(QStringLiteral("菜单"));
    struct Entry {
        QString text;
        QString tooltip;
        std::function<void()> run;
    };
    const Entry entries[] = {
        {QStringLiteral("使用说明"), QStringLiteral("查看每项参数的用途、操作步骤及实际示例。"),
         [this] { show_help(); }},
        {QStringLiteral("更多工具"), QStringLiteral("在默认浏览器打开Quorvin工具网站。"),
         [this] { open_url(maker_url()); }},
        {QStringLiteral("BUG反馈"),
         QStringLiteral("在默认浏览器打开反馈工单页面，提交问题或需求。"),
         [this] { open_url(ticket_url()); }},
    };
    for (const Entry& entry : entries) {
        QAction* action = bar->addAction(entry.text);
        action->setToolTip(entry.tooltip);
        connect(action, &QAction::triggered, this, entry.run);
    }
    show_action_tooltips(bar);
}

void MainWindow::notify_input(const QString& message) {
    desktop_->information(this, APP_NAME, message);
}

void MainWindow::open_url(const QString& url) {
    if (!desktop_->open_url(QUrl(url))) {
        notify_input(QStringLiteral("无法打开默认浏览器，请检查系统浏览器设置。\n") + url);
    }
}

void MainWindow::show_help() {
    UsageInstructions dialog(this, available_screen_());
    dialog.exec();
}

} // namespace tessvane::ui
