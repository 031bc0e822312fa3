#include "shell/qt_platform.h"

#include "shell/display_widget.h"
#include "shell/main_window.h"
#include "shell/status_strip.h"
#include "shell/user_prompts.h"
#include "spectrum/frame.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace {
QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}
} // namespace

void QtPlatform::AttachWindow(MainWindow* window) {
    mainWindow = window;
}

void QtPlatform::ShowMessage(const std::string& text, MessageIcon icon) {
    CurrentPrompts().ShowMessage(mainWindow, FromUtf8(text), icon);
}

uint32_t QtPlatform::BackgroundColour() {
    return mainWindow ? mainWindow->BackgroundColour() : 0;
}

void QtPlatform::SetBackgroundColour(uint32_t colour) {
    if (mainWindow) mainWindow->SetBackgroundColour(colour);
}

void QtPlatform::SetCaption(const std::string& text) {
    if (mainWindow) mainWindow->setWindowTitle(FromUtf8(text));
}

void QtPlatform::SetStatusText(const std::string& text) {
    if (mainWindow) mainWindow->SetStatusText(FromUtf8(text));
}

void QtPlatform::ShowStatusNotice(const std::string& text) {
    if (mainWindow) mainWindow->Strip().ShowNotice(FromUtf8(text));
}

void QtPlatform::BlitPicture(const uint8_t* pixels, int bufferWidth, int bufferHeight,
                             const uint32_t* palette, int sourceX, int sourceY, int sourceWidth,
                             int sourceHeight, int scaleX, int scaleY) {
    if (mainWindow)
        mainWindow->Display().BlitPicture(pixels, bufferWidth, bufferHeight, palette, sourceX,
                                          sourceY, sourceWidth, sourceHeight, scaleX, scaleY);
}

void QtPlatform::SetPictureSize(int width, int height) {
    if (mainWindow) mainWindow->Display().SetPictureSize(width, height);
}

void QtPlatform::SetPictureOrigin(int left, int top) {
    if (mainWindow) mainWindow->SetPictureOrigin(left, top);
}

void QtPlatform::SetWindowClientWidth(int width) {
    if (mainWindow) mainWindow->SetClientWidth(width);
}

void QtPlatform::SetWindowClientHeight(int height) {
    if (mainWindow) mainWindow->SetClientHeight(height);
}

bool QtPlatform::OpenWaveDevice(std::string& errorText) {
    return audioOutput.Open(errorText);
}

// The ring's 441-byte buffers stay the machine's record of its sound; what the device plays
// is each frame's whole sample run, handed to PlayFrameSound.
void QtPlatform::WriteWaveBuffer(const uint8_t*, int) {}

void QtPlatform::ResetWaveDevice() {
    audioOutput.Reset();
}

void QtPlatform::CloseWaveDevice() {
    audioOutput.Close();
}

void QtPlatform::PlayFrameSound(const FrameSound& sound) {
    audioOutput.PlayFrame(sound);
}

std::optional<int32_t> QtPlatform::WaveQueueExcess() {
    return audioOutput.QueueExcess();
}

int64_t QtPlatform::Microseconds() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

QtPlatform::QtPlatform() {
    wakeTimer.setSingleShot(true);
    wakeTimer.setTimerType(Qt::PreciseTimer);
}

// The window's events are handled as they come, and the device is fed at least every few
// milliseconds: a slow speed's long frame must neither hold up a menu nor let the sound run dry.
void QtPlatform::WaitForEventsUntil(int64_t microseconds) {
    constexpr int64_t feedInterval = 5000;
    audioOutput.Feed();
    const int64_t now = Microseconds();
    if (now >= microseconds) return;
    const int64_t wake = std::min(microseconds, now + feedInterval);
    // Qt's timers count whole milliseconds: a rest shorter than one is slept.
    const int64_t wholeMilliseconds = (wake - now) / 1000;
    if (wholeMilliseconds == 0) {
        std::this_thread::sleep_until(
            std::chrono::steady_clock::time_point(std::chrono::microseconds(wake)));
        return;
    }
    wakeTimer.start(int(wholeMilliseconds));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    wakeTimer.stop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The application names the settings file and the section its group, so the values live
// in Pelk.ini under [Mirelt] in the user's configuration folder.
std::string QtPlatform::GetSetting(const std::string& application, const std::string& section,
                                   const std::string& key, const std::string& defaultValue) {
    const std::string value = settingsFile.Get(application, section, key, defaultValue);
    TellSettingsProblem();
    return value;
}

void QtPlatform::SaveSetting(const std::string& application, const std::string& section,
                             const std::string& key, const std::string& value) {
    settingsFile.Save(application, section, key, value);
    TellSettingsProblem();
}

void QtPlatform::TellSettingsProblem() {
    if (std::optional<std::string> problem = settingsFile.TakeProblem())
        ShowMessage(*problem, MessageIcon::Exclamation);
}

void QtPlatform::SetFrameObserver(std::function<void()> observer) {
    frameObserver = std::move(observer);
    observedFrame = frameClock.frameCounter;
}

void QtPlatform::ProcessEvents() {
    // Snapshot loaders ask for events too, between frames: only a new frame count is a frame.
    if (frameObserver && frameClock.frameCounter != observedFrame) {
        observedFrame = frameClock.frameCounter;
        frameObserver();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Outside an event loop Qt only deletes objects handed to deleteLater when asked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void QtPlatform::WaitForEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QtPlatform* CurrentQtPlatform() {
    return dynamic_cast<QtPlatform*>(currentPlatform);
}

std::string QtPlatform::ProgramFolder() {
    return QCoreApplication::applicationDirPath().toStdString();
}
