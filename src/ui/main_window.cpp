/*
 * Puts the main window together and handles its menu bar and language choice. The constructor
 * takes the desktop, settings and screen functions it is handed, or falls back to the system's,
 * then picks a layout from the available screen size, builds and styles the widgets and restores
 * the saved state, in that order. Menu entries reach the browser and message boxes through
 * desktop_, so a replacement sees these calls. The window's temporary icon folder is also listed
 * in a process-wide set, so that an exit handler can delete it when the window's destructor did
 * not run.
 */
#include "ui/main_window.h"

#include "base/interface_translation.h"
#include "base/texts.h"
#include "batch/batch_worker.h"
#include "ui/app_identity.h"
#include "ui/language_choice.h"
#include "ui/menu_bar_help.h"
#include "ui/path_edit.h"
#include "ui/resources.h"
#include "ui/style_sheet.h"
#include "ui/usage_instructions.h"
#include "ui/window_rules.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QTextEdit>
#include <QToolButton>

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
    // live_folders() must be called before this line: statics are destroyed and exit handlers run
    // in reverse order, so a set built first is still alive when the handler walks it. The static
    // makes the registration happen once for all windows.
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
    // Without a primary screen a fixed size stands in, so a layout can still be chosen.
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

    // Set before build_ui() so the widgets are created with the font of the chosen layout.
    QApplication::setFont(layout_font(compact));

    build_ui();
    prepare_style_icons();
    apply_style();
    restore_settings();

    setMinimumSize(minimum_window_size);
    resize(layout.initial_size);
    // Comes after resize() so that a geometry it restores is not overwritten by the initial size.
    restore_geometry();

    timer.setInterval(120);
    connect(&timer, &QTimer::timeout, this, &MainWindow::refresh_progress);
    // Connected after restore_settings(), so text set there does not trigger show_idle_detail();
    // the call below sets the starting state once.
    for (PathEdit* edit : {source_edit, output_edit}) {
        connect(edit, &QLineEdit::textChanged, this, &MainWindow::show_idle_detail);
    }
    show_idle_detail();

    append_log(Texts::tr("支持 PDF、TXT、Word、HTML 等文档。选择路径后即可开始；"
                         "详细功能请查看顶部使用说明。"));
    // Last: a constructor that fails earlier leaves the folder to ui_assets alone.
    track_folder(ui_assets, true);
}

MainWindow::~MainWindow() {
    // Taken off the list first, because ui_assets deletes the folder itself when the members are
    // destroyed after this body.
    track_folder(ui_assets, false);
}

void MainWindow::build_menu() {
    QMenuBar* bar = menuBar();
    // Keeps the bar inside the window, where the corner button and the style sheet apply, even on
    // desktops with a global menu.
    bar->setNativeMenuBar(false);
    bar->setAccessibleName(Texts::tr("菜单"));
    struct Entry {
        QString text;
        QString tooltip;
        std::function<void()> run;
    };
    const Entry entries[] = {
        {Texts::tr("使用说明"), Texts::tr("查看每项参数的用途、操作步骤及实际示例。"),
         [this] { show_help(); }},
        {Texts::tr("更多工具"), Texts::tr("在默认浏览器打开Quorvin工具网站。"),
         [this] { open_url(maker_url()); }},
        {Texts::tr("BUG反馈"), Texts::tr("在默认浏览器打开反馈工单页面，提交问题或需求。"),
         [this] { open_url(ticket_url()); }},
    };
    for (const Entry& entry : entries) {
        QAction* action = bar->addAction(entry.text);
        action->setToolTip(entry.tooltip);
        // connect() copies entry.run, so the slots outlive the local array.
        connect(action, &QAction::triggered, this, entry.run);
    }
    show_action_tooltips(bar);
    build_language_menu();
}

void MainWindow::build_language_menu() {
    // In the bar's corner, after its own actions: a button that opens the menu of languages,
    // each named in itself.
    auto* choose = new QToolButton;
    choose->setObjectName(QStringLiteral("languageButton"));
    choose->setText(Texts::tr("语言"));
    choose->setToolTip(Texts::tr("选择界面语言，下次启动 Tessvane 时生效。"));
    choose->setPopupMode(QToolButton::InstantPopup);
    choose->setAutoRaise(true);
    choose->setCursor(Qt::PointingHandCursor);
    // The look of the bar's entries, without the arrow of a menu button.
    choose->setStyleSheet(
        QStringLiteral("QToolButton { background:transparent; border:none; padding:5px 12px; "
                       "border-radius:4px; color:#243449; }"
                       "QToolButton:hover, QToolButton:open { background:#e8f1ff; color:#1c65c5; }"
                       "QToolButton::menu-indicator { image:none; width:0px; }"));
    // The button owns the menu and the menu owns the group; setMenu() takes no ownership, so the
    // parents are what frees them.
    auto* menu = new QMenu(choose);
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    const std::pair<Language, QString> languages[] = {
        {Language::Chinese, QStringLiteral("中文")},
        {Language::English, QStringLiteral("English")},
    };
    for (const auto& [language, name] : languages) {
        QAction* action = menu->addAction(name);
        action->setCheckable(true);
        action->setChecked(language == interface_language());
        action->setData(QString::fromStdString(language_code(language)));
        group->addAction(action);
        // triggered comes with an activation, not with setChecked(), so the initial check mark
        // stores nothing. The capture makes a named copy because C++17 does not let a lambda
        // capture a structured binding directly.
        connect(action, &QAction::triggered, this,
                [this, language = language] { choose_language(language); });
    }
    choose->setMenu(menu);
    menuBar()->setCornerWidget(choose, Qt::TopRightCorner);
}

void MainWindow::choose_language(Language language) {
    // Stored even when it matches the running language, since that takes back an earlier choice:
    // from Chinese, picking English announces a switch, and picking Chinese again stores it
    // silently.
    store_language(*settings_, language);
    if (language != interface_language()) {
        notify_input(Texts::tr("界面语言将在下次启动 Tessvane 时切换。"));
    }
}

void MainWindow::notify_input(const QString& message) {
    desktop_->information(this, APP_NAME, message);
}

void MainWindow::open_url(const QString& url) {
    if (!desktop_->open_url(QUrl(url))) {
        // The address is part of the message so the user can still open it by hand.
        notify_input(qtext(Texts::tr("无法打开默认浏览器，请检查系统浏览器设置。\n%1"), url));
    }
}

void MainWindow::show_help() {
    UsageInstructions dialog(this, available_screen_());
    dialog.exec();
}

} // namespace tessvane::ui
