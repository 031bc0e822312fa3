#include "shell/main_window.h"
#include "shell/qt_platform.h"
#include "shell/startup.h"

#include <QApplication>

// The machine's own loop is the program's event loop: it lets Qt process events once per
// frame and returns when the main window has been closed.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mirelt"));
    QApplication::setOrganizationName(QStringLiteral("Pelk"));
    QtPlatform platform;
    MainWindow window;
    RunMirelt(platform, window);
    return 0;
}
