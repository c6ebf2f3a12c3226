/*
 * Gives a test a main window built on its own settings, recording desktop and temporary folder,
 * and takes it down afterwards. SetUp points TMPDIR into that folder before make_window assembles
 * the services and builds the window. Tests then start work on the window and call wait_for, which
 * keeps the event loop turning until a condition holds. The locked and unlocked checks read the
 * window's own widgets, so they report what a user could click at that moment.
 */
#pragma once
// A window for run tests: its own settings, desktop and temporary folder, document-job children
// started from the real program, and waiting on the event loop.

#include "batch/batch_worker.h"
#include "batch/child_entry.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace tessvane::test {

inline QString qs(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

class RunFixture : public ::testing::Test {
protected:
    WindowFixture fixture;
    // Initialised from fixture, so it must stay declared after it.
    std::filesystem::path root = fixture.dir.path();
    std::unique_ptr<ui::MainWindow> window;

    void SetUp() override {
        std::filesystem::create_directories(root / "temp");
        ::setenv("TMPDIR", (root / "temp").c_str(), 1);
        window = make_window();
    }
    void TearDown() override {
        // The window goes while TMPDIR and the folder still exist; the fixture that owns the
        // folder is destroyed later.
        window.reset();
        ::unsetenv("TMPDIR");
    }

    std::unique_ptr<ui::MainWindow> make_window() {
        ui::WindowServices services;
        services.desktop = std::make_unique<RecordingDesktop>(fixture.desktop);
        services.settings = fixture.settings();
        services.available_screen = [] { return QSize(1920, 1040); };
        services.child_command = {TESSVANE_WINDOW_EXE, document_job_marker};
        return std::make_unique<ui::MainWindow>(std::move(services));
    }

    // Processes events until `done` holds or `seconds` pass; false on time-out.
    static bool wait_for(const std::function<bool()>& done, double seconds = 120) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            // The limit is in seconds, the clock in milliseconds: 120 becomes 120000. The
            // condition is tested first, so one that already holds succeeds even with a limit of
            // 0.
            if (clock.elapsed() > seconds * 1000) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QTest::qWait(10);
        }
        return true;
    }

    // Not the negation of unlocked: a panel with some controls enabled and others not fails both
    // checks.
    bool locked() const {
        for (QWidget* widget : window->control_widgets) {
            if (widget->isEnabled()) {
                return false;
            }
        }
        return !window->start_button->isEnabled() && window->stop_button->isEnabled();
    }
    bool unlocked() const {
        for (QWidget* widget : window->control_widgets) {
            if (!widget->isEnabled()) {
                return false;
            }
        }
        return window->start_button->isEnabled() && !window->stop_button->isEnabled() &&
               window->start_button->text() == QStringLiteral("开始");
    }
};

} // namespace tessvane::test
