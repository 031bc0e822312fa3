#include "shell/command_line.h"
#include "shell/main_window.h"
#include "shell/qt_platform.h"
#include "shell/startup.h"

#include <QApplication>

#include <cstdio>

namespace {
QStringList RawArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// Help, the version and a refusal are answered before any window system is needed; the
// result is the exit status, or -1 to go on.
int AnswerWithoutWindow(const CommandLine& line, const QString& programName) {
    switch (line.action) {
    case CommandLine::Action::ShowHelp:
        std::fputs(UsageText(programName).toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Action::ShowVersion:
        std::fputs(VersionText().toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Action::Refuse:
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", qPrintable(programName),
                     qPrintable(line.problem), qPrintable(programName));
        return 2;
    case CommandLine::Action::Run: break;
    }
    return -1;
}
} // namespace

// The machine's own loop is the program's event loop: it lets Qt process events once per
// frame and returns when the main window has been closed.
int main(int argc, char** argv) {
    const QString programName = QStringLiteral("mirelt");
    const int status = AnswerWithoutWindow(ParseCommandLine(RawArguments(argc, argv)), programName);
    if (status >= 0) return status;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mirelt"));
    QApplication::setOrganizationName(QStringLiteral("Pelk"));
    // The file, once Qt has taken its own options (-platform, -display, ...) out.
    const CommandLine line = ParseCommandLine(QApplication::arguments());
    QtPlatform platform;
    MainWindow window;
    RunMirelt(platform, window, line.file);
    return 0;
}
