/*
 * Carries one headless command from its arguments to an exit status. Help goes to stdout and a
 * refused command line to stderr, both before any Qt application object exists. A run builds the
 * platform, the outputs and the machine, and RunHeadless does the rest with them.
 */
#include "shell/headless_main.h"

#include "automation/headless_machine.h"
#include "automation/headless_options.h"
#include "automation/headless_platform.h"
#include "automation/headless_run.h"
#include "shell/headless_outputs.h"

#include <QCoreApplication>

#include <cstdio>

int RunHeadlessCommand(int argc, char** argv, const std::vector<std::string>& arguments) {
    const std::string programName = "mirelt";
    const HeadlessCommand command = ParseHeadlessCommand(arguments);
    switch (command.action) {
    case HeadlessCommand::Action::ShowHelp:
        std::fputs(HeadlessUsageText(programName).c_str(), stdout);
        return int(HeadlessStatus::finished);
    case HeadlessCommand::Action::Refuse:
        std::fprintf(stderr, "%s: %s\nTry '%s --headless --help'.\n", programName.c_str(),
                     command.problem.c_str(), programName.c_str());
        return int(HeadlessStatus::badUsage);
    case HeadlessCommand::Action::Run: break;
    }
    // For the program's folder, where the ROM images are; a core application opens no display.
    QCoreApplication application(argc, argv);
    // applicationDirPath needs the application object, so this line must stay below it.
    HeadlessRunPlatform platform(programName, QCoreApplication::applicationDirPath().toStdString());
    QtHeadlessOutputs outputs;
    SpectrumHeadlessMachine machine(platform);
    return RunHeadless(command.options, machine, outputs, platform);
}
