#include "shell/startup.h"

#include "machine/display.h"
#include "machine/keyboard.h"
#include "machine/models.h"
#include "platform/settings.h"
#include "processor/execute.h"
#include "processor/frame.h"
#include "processor/pacing.h"
#include "processor/registers.h"
#include "shell/file_commands.h"
#include "shell/main_window.h"
#include "shell/program_icon.h"
#include "shell/qt_platform.h"
#include "sound/ay.h"
#include "sound/wave_output.h"

void StartMachine(QtPlatform& platform, MainWindow& window) {
    currentPlatform = &platform;
    machineStopRequested = false;
    BuildColourTables();
    BuildScreenAddrTable();
    window.setWindowIcon(DrawProgramIcon(32));
    window.show();
    platform.AttachWindow(&window);
    InitBitmapInfo();
    // Read before the display is laid out: the exact mode's picture carries its border.
    exactHardware = ReadSettingFlag("ExactHardware", false);
    const int32_t width = ReadDisplayWidthSetting();
    const int32_t height = ReadDisplayHeightSetting();
    SetDisplaySize(width, height);
    AYInit(1773000.0, 22050);
    interruptDelay = ReadInterruptDelaySetting();
    BuildParityTable();
    ResetMachine();
    SelectModel(ReadModelSetting());
    MarkAllDirty();
    ReleaseAllKeys();
    platform.BeginTimerPeriod();
    StartPacing(platform.Microseconds() + 20000);
    soundOpen = OpenWaveOutput();
    if (soundOpen) QueueFirstWaveBuffers();
}

void RunMirelt(QtPlatform& platform, MainWindow& window, const QString& startFile) {
    StartMachine(platform, window);
    if (!startFile.isEmpty()) OpenNamedFile(startFile);
    RunMachine();
}

void UnloadMainWindow() {
    if (soundOpen) CloseWaveOutput();
    currentPlatform->EndTimerPeriod();
    machineStopRequested = true;
}
