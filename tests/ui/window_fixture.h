#pragma once
// A main window for tests: a recording desktop, a settings file of its own in a temporary
// folder, and a chosen screen size.

#include "recording_desktop.h"
#include "support/test_dir.h"
#include "ui/main_window.h"
#include "ui/path_edit.h"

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
        return std::make_unique<ui::MainWindow>(std::move(services));
    }
};

} // namespace tessvane::test
