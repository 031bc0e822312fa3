#pragma once
// The program's command line: an optional file to open at start, --help and --version, and for
// the debugger a label file (--labels FILE) and a trace of the whole run (--trace FILE).
#include <QString>
#include <QStringList>

struct CommandLine {
    enum class Action { Run, ShowHelp, ShowVersion, Refuse };
    Action action = Action::Run;
    QString file;    // the file to open once the machine has started, or empty
    QString labels;  // the debugger's label file, or empty
    QString trace;   // the file the trace of every instruction goes to, or empty
    QString problem; // what was wrong, for Refuse
};

// arguments as QCoreApplication::arguments() gives them: the program's name first.
CommandLine ParseCommandLine(const QStringList& arguments);
QString UsageText(const QString& programName);
QString VersionText();
