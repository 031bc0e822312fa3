/*
 * Turns the argument list into a CommandLine and supplies the help and version texts.
 * ParseCommandLine walks the arguments once, filling the debugger's options through DebugOption,
 * stepping over Qt's options by the length QtOptionLength gives, and collecting the rest as files.
 * Only after the walk is the action chosen: help first, then version, then refusal, and otherwise
 * the default of running. Of several problems met on the way, the first is the one reported.
 */
#include "shell/command_line.h"

#include "shell/about_box.h"

namespace {
// Qt's own options, which it takes out of the arguments once the application exists; before
// that they are let through (with their values) rather than refused.
const QStringList qtOptionsWithValue = {"platform",
                                        "platformpluginpath",
                                        "platformtheme",
                                        "plugin",
                                        "qwindowgeometry",
                                        "qwindowicon",
                                        "qwindowtitle",
                                        "display",
                                        "geometry",
                                        "style",
                                        "stylesheet",
                                        "session",
                                        "name",
                                        "title"};
// These take no value, so the argument after one of them is still read on its own.
const QStringList qtOptionsAlone = {"reverse", "nograb", "dograb", "sync", "widgetcount"};

// 0 for no Qt option, otherwise how many arguments it takes up.
int QtOptionLength(const QString& argument) {
    // Qt's options are matched with one dash or two. "-style=fusion" gives the name "style" with
    // its value included, hence 1 argument; "-style fusion" takes up 2.
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    const bool valueIncluded = name.contains(QLatin1Char('='));
    name = name.section(QLatin1Char('='), 0, 0);
    if (qtOptionsAlone.contains(name)) return 1;
    if (qtOptionsWithValue.contains(name)) return valueIncluded ? 1 : 2;
    return 0;
}

// The debugger's options, with their value as the next argument or after "=": the field they
// fill, or nullptr for another argument.
QString* DebugOption(CommandLine& line, const QString& name) {
    if (name == QLatin1String("--labels")) return &line.labels;
    if (name == QLatin1String("--trace")) return &line.trace;
    // The caller tests for nullptr to go on to the other kinds of argument.
    return nullptr;
}
} // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine line;
    bool help = false, version = false, optionsEnded = false;
    QStringList files;
    // Argument 0 is the program's name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!optionsEnded && argument == QLatin1String("--")) {
            // Only the first "--" is swallowed. After it everything counts as a file name, even a
            // second "--" or "--help".
            optionsEnded = true;
        } else if (!optionsEnded &&
                   (argument == QLatin1String("-h") || argument == QLatin1String("--help"))) {
            help = true;
        } else if (!optionsEnded &&
                   (argument == QLatin1String("-v") || argument == QLatin1String("--version"))) {
            version = true;
        } else if (QString* value =
                       optionsEnded ? nullptr
                                    : DebugOption(line, argument.section(QLatin1Char('='), 0, 0))) {
            // Everything after the first "=" is the value, so "--labels=a=b" names the file "a=b".
            // Without "=" the next argument is taken whatever it looks like, even if it starts
            // with a dash.
            if (argument.contains(QLatin1Char('=')))
                *value = argument.section(QLatin1Char('='), 1);
            else if (i + 1 < arguments.size())
                *value = arguments[++i];
            // "--labels=" ends up here with an empty value. The check on problem keeps an earlier
            // message from being overwritten.
            if (value->isEmpty() && line.problem.isEmpty())
                line.problem = QStringLiteral("option \"%1\" needs a file name")
                                   .arg(argument.section(QLatin1Char('='), 0, 0));
        } else if (!optionsEnded && argument.startsWith(QLatin1Char('-')) &&
                   argument != QLatin1String("-")) {
            if (const int length = QtOptionLength(argument)) {
                // The loop's own step covers the option itself, so only its value is added here: a
                // length of 2 moves on by 1. If the value is missing, the index passes the end and
                // the loop stops.
                i += length - 1;
                continue;
            }
            if (line.problem.isEmpty())
                line.problem = QStringLiteral("unknown option \"%1\"").arg(argument);
        } else {
            // A lone "-" also lands here as a file name, as does an empty argument.
            files << argument;
        }
    }
    // Asking for help or the version always gets an answer, whatever else is wrong.
    if (help) {
        line.action = CommandLine::Action::ShowHelp;
    } else if (version) {
        line.action = CommandLine::Action::ShowVersion;
    } else if (!line.problem.isEmpty()) {
        line.action = CommandLine::Action::Refuse;
    } else if (files.size() > 1) {
        line.action = CommandLine::Action::Refuse;
        // Checked after the other problems, so an unknown option is named before a surplus of
        // files.
        line.problem = QStringLiteral("only one file can be opened at start");
    } else if (!files.isEmpty()) {
        line.file = files.constFirst();
    }
    return line;
}

QString UsageText(const QString& programName) {
    // arg replaces every occurrence of %1, so the single call fills in the program's name in both
    // places.
    return QStringLiteral(
               "Usage: %1 [FILE]\n"
               "A ZX Spectrum emulator: 48K, 128, +2, +2A and +3.\n"
               "\n"
               "FILE is opened once the machine has started, as File > Open would open it:\n"
               "an SNA, Z80 or SZX snapshot, a TAP, TZX or PZX tape, a WAV recording of a tape,\n"
               "a ROM image (.rom) or an RZX input recording.\n"
               "\n"
               "  --headless     run without a window (see %1 --headless --help)\n"
               "  --labels FILE  load the debugger's symbols from an assembler's label file\n"
               "  --trace FILE   write every instruction the machine runs to FILE\n"
               "  -h, --help     show this text and end\n"
               "  -v, --version  show the version and end\n")
        .arg(programName);
}

QString VersionText() {
    // The first eight characters of FormatVersionText's result are cut off and the rest follows
    // the name. If the length of that lead-in changes, this number has to change with it.
    return QStringLiteral("Mirelt ") +
           FormatVersionText(MIRELT_VERSION_MAJOR, MIRELT_VERSION_MINOR, MIRELT_VERSION_REVISION)
               .mid(8) +
           QLatin1Char('\n');
}
