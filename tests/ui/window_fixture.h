#pragma once
// A main window for tests: a recording desktop, a settings file of its own in a temporary
// folder, and a chosen screen size; and what tests observe of a window from outside: how often
// its style is applied, the font it starts with.

#include "recording_desktop.h"
#include "support/test_dir.h"
#include "ui/main_window.h"
#include "ui/path_edit.h"
#include "ui/style_sheet.h"
#include "ui/window_rules.h"

#include <QEvent>
#include <QObject>
#include <QSettings>

#include <memory>
#include <ostream>

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace tessvane::test {

struct WindowFixture {
    TestDir dir;
    RecordingDesktop::Record desktop;
    QString settings_file = QString::fromStdString((dir.path() / "settings.ini").string());
    QSize screen{1920, 1040};

    // A settings store on the fixture's file.
    std::unique_ptr<QSettings> settings() const {
        return std::make_unique<QSettings>(settings_file, QSettings::IniFormat);
    }

    // A new window on the fixture's desktop, settings and screen.
    std::unique_ptr<ui::MainWindow> make_window() {
        ui::WindowServices services;
        services.desktop = std::make_unique<RecordingDesktop>(desktop);
        services.settings = settings();
        const QSize size = screen;
        services.available_screen = [size] { return size; };
        services.available_screens = [size] { return QList<QRect>{QRect(QPoint(0, 0), size)}; };
        return std::make_unique<ui::MainWindow>(std::move(services));
    }
};

// Counts how often the window's style is applied: every style sheet set on the window itself
// (MainWindow::apply_style) sends it a style change, which repolishes every widget in it. A font
// change or a child's own style sheet does not count.
class StyleApplications : public QObject {
public:
    explicit StyleApplications(QWidget* window) { window->installEventFilter(this); }
    int count() const { return count_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::StyleChange) {
            ++count_;
        }
        return false;
    }

private:
    int count_ = 0;
};

// The point size of the application font that the window sets at start-up on a screen whose
// available geometry is `available`: the layout font of the mode the screen rule chooses.
inline int start_font_points(QSize available) {
    return ui::layout_font(ui::screen_layout(available).compact).pointSize();
}

} // namespace tessvane::test
