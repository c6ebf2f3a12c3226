#pragma once
// The window program's start-up: process identity, high-DPI behaviour, the application object
// with its name, icon and style, the main window and the event loop.

#include <QStringList>

namespace tessvane::ui {

class MainWindow;

// The documents and folders the program was asked to open ("Open with Tessvane"): the
// arguments after the program's name that name existing paths, made absolute.
QStringList sources_from_arguments(const QStringList& arguments);

// Shows `window` and runs the event loop until the window has closed. SIGTERM, SIGINT and
// SIGHUP (a logout, Ctrl+C in the terminal, a closed terminal) close the window as its user
// would: a running batch is stopped and cleaned up first, and the program ends once it has.
int run_window(MainWindow& window);

// Runs the window program; returns the event loop's exit code, or 1 when a runtime component
// the window needs is missing (reported as "无法启动").
int run_window_program(int argc, char** argv);

} // namespace tessvane::ui
