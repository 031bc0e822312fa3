#include "shell/startup.h"
#include "spectrum/frame_loop.h"
#include "spectrum/reset.h"

#include "machine/display.h"
#include "machine/joystick.h"
#include "machine/keyboard.h"
#include "platform/settings.h"
#include "processor/execute.h"
#include "processor/registers.h"
#include "shell/exact_hardware_item.h"
#include "shell/file_commands.h"
#include "shell/game_controller.h"
#include "shell/joystick_keys.h"
#include "shell/main_window.h"
#include "shell/picture_fit.h"
#include "shell/program_icon.h"
#include "shell/qt_platform.h"
#include "shell/run_controls.h"
#include "shell/stereo_menu.h"
#include "shell/tape_menu.h"
#include "sound/wave_output.h"
#include "spectrum/frame.h"
#include "spectrum/pacing.h"

#include <QScreen>

#include <algorithm>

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
    LoadExactHardwareSetting();
    ShowExactHardwareState(&window);
    const std::optional<int32_t> storedScale = ReadDisplayScaleSetting();
    // The first start: the largest whole size that suits the screen. Up to 3x it is a Display
    // Options size; beyond, the 3x layout drawn larger.
    const QSize picture = hardware.exact ? QSize(320, 240) : QSize(256, 192);
    const QSize sceneExtra = hardware.exact ? QSize(0, 2) : QSize(24, 28);
    const int firstScale = storedScale
                               ? 0
                               : FirstStartScale(window.screen()->availableGeometry().size(),
                                                 picture, sceneExtra, window.WindowExtra());
    const int32_t scale = storedScale ? *storedScale : std::min(firstScale, 3);
    SetDisplaySize(256 * scale, 192 * scale);
    if (firstScale > 3)
        window.ResizeScene(SceneAtScale(firstScale, picture, sceneExtra));
    else
        window.RestoreDraggedSize();
    window.SetSmoothScaling(ReadSettingFlag("SmoothScaling", false));
    SelectJoystick(ReadSettingInRange("Joystick", joystickNone, joystickNone, lastJoystickType));
    cursorKeysDriveJoystick = ReadSettingFlag("JoystickCursorKeys", false);
    keyboard.pcSymbolsOnShiftedDigits = ReadSettingFlag("PCSymbolsOnShiftedDigits", false);
    // Lives as long as the window; polls SDL's controller events between frames.
    new GameControllers(&window);
    window.Controls().ReadSettings();
    ReadStereoSetting(&window);
    ReadTapeSettings();
    interruptDelay = ReadInterruptDelaySetting();
    window.Controls().ShowSpeed();
    BuildParityTable();
    // Selects the stored model (or what stands in for it) and sets up the AY for it.
    ResetMachine();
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
