// The window program as the exit tests run it: the real window and event loop (run_window) on a
// settings file and a recording desktop of its own, given its work by arguments.
//
//   window_program SETTINGS idle                  only shows the window
//   window_program SETTINGS batch SOURCE OUTPUT   starts a batch of SOURCE into OUTPUT
//   window_program SETTINGS exit                  ends by exit(3) from the event loop
//   window_program SETTINGS preview SOURCE OUTPUT converts SOURCE into OUTPUT on the screen's own
//                                                 geometry, then opens the preview (screenshots)
//
// Prints "ready" once the event loop runs. Document-job children are this program again.

#include "batch/child_entry.h"
#include "recording_desktop.h"
#include "ui/main_window.h"
#include "ui/path_edit.h"
#include "ui/start_up.h"

#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace tessvane;

int main(int argc, char** argv) {
    if (const auto child = run_document_job_child(argc, argv)) {
        return *child;
    }
    if (argc < 3) {
        std::fputs("usage: window_program SETTINGS idle|batch SOURCE OUTPUT|exit\n", stderr);
        return 2;
    }
    const std::string mode = argv[2];
    QApplication application(argc, argv);

    test::RecordingDesktop::Record record;
    ui::WindowServices services;
    services.desktop = std::make_unique<test::RecordingDesktop>(record);
    services.settings =
        std::make_unique<QSettings>(QString::fromLocal8Bit(argv[1]), QSettings::IniFormat);
    if (mode != "preview") {
        services.available_screen = [] { return QSize(1920, 1040); };
    }
    ui::MainWindow window(std::move(services));

    QTimer poll;
    if (mode == "preview" && argc == 5) {
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (window.worker == nullptr && window.preview_button->isEnabled()) {
                poll.stop();
                window.preview_button->click();
            }
        });
        poll.start(200);
    }
    if ((mode == "batch" || mode == "preview") && argc == 5) {
        window.set_sources({QString::fromLocal8Bit(argv[3])}, false);
        window.output_edit->setText(QString::fromLocal8Bit(argv[4]));
        window.start_button->click();
    }
    QTimer::singleShot(0, [&mode] {
        std::puts("ready");
        std::fflush(stdout);
        if (mode == "exit") {
            std::exit(3);
        }
    });
    return ui::run_window(window);
}
