#include "automation/headless_options.h"
#include "shell/command_line.h"
#include "shell/debug_menu.h"
#include "shell/headless_main.h"
#include "shell/main_window.h"
#include "shell/qt_platform.h"
#include "shell/startup.h"

#include <QApplication>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

// Without a display Qt's platform plugin ends the program with a fatal message, an abort and
// a core dump. While the window system starts, its messages come here instead: one line says
// what is missing and what to use, and the program ends with status 1.
QtMessageHandler qtMessageHandler = nullptr;
bool windowSystemStarting = false;

void StartupMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (windowSystemStarting && type == QtFatalMsg) {
        const char* display = std::getenv("DISPLAY");
        const std::string why = display && *display
                                    ? std::string("the display ") + display + " cannot be reached"
                                    : std::string("DISPLAY is not set");
        std::fprintf(stderr,
                     "mirelt: no display was found (%s). Run it on a desktop, or without one "
                     "under Xvfb: xvfb-run mirelt\n",
                     why.c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    // The plugin's own complaints on the way there are what that line says.
    const bool platformPlugin =
        context.category && std::strncmp(context.category, "qt.qpa", 6) == 0;
    if (windowSystemStarting && platformPlugin) return;
    qtMessageHandler(type, context, message);
}
} // namespace

// The machine's own loop is the program's event loop: it lets Qt process events at each
// frame's end and while a frame waits for its time, and returns when the main window has been
// closed.
int main(int argc, char** argv) {
    const std::vector<std::string> words(argv + std::min(argc, 1), argv + argc);
    if (AsksForHeadlessRun(words)) return RunHeadlessCommand(argc, argv, words);
    const QString programName = QStringLiteral("mirelt");
    const int status = AnswerWithoutWindow(ParseCommandLine(RawArguments(argc, argv)), programName);
    if (status >= 0) return status;
    qtMessageHandler = qInstallMessageHandler(StartupMessages);
    windowSystemStarting = true;
    QApplication application(argc, argv);
    windowSystemStarting = false;
    qInstallMessageHandler(qtMessageHandler);
    // Qt's painter spreads the scaled drawing of each frame over its pool of threads, as many
    // as the machine has cores, each with an event dispatcher of its own. Two share the work
    // of the largest picture well; more only add threads that come and go.
    QThreadPool::globalInstance()->setMaxThreadCount(2);
    QApplication::setApplicationName(QStringLiteral("Mirelt"));
    QApplication::setOrganizationName(QStringLiteral("Pelk"));
    // The file, once Qt has taken its own options (-platform, -display, ...) out.
    const CommandLine line = ParseCommandLine(QApplication::arguments());
    QtPlatform platform;
    MainWindow window;
    window.findChild<DebugMenu*>()->StartWith(line.labels, line.trace);
    RunMirelt(platform, window, line.file);
    return 0;
}
