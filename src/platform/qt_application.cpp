#include "platform/qt_application.h"

#include "platform/display.h"

#include <QGuiApplication>

namespace tessvane {

void ensure_qt_application() {
    prefer_offscreen_without_display();
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "document-renderer";
        static char* argv[] = {name, nullptr};
        // Lives as long as the process: the application object must outlive every Qt object.
        new QGuiApplication(argc, argv);
    }
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

} // namespace tessvane
