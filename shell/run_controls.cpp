/*
 * Builds the menu items for pause, fast forward, volume and mute, and turns them, F12 and the
 * application's state into the settings the emulation runs by. The items hold the user's choices;
 * the results go into the shared machinePaused, unpacedRequests and outputVolume. The constructor
 * makes every item, so ReadSettings can tick the stored ones afterwards. Pauses pass through
 * SetPaused, whoever asks for them, and fast forward through ShowFastForward, which also refreshes
 * the speed mark.
 */
#include "shell/run_controls.h"

#include "platform/settings.h"
#include "shell/audio_output.h"
#include "shell/file_commands.h"
#include "shell/main_window.h"
#include "shell/status_strip.h"
#include "spectrum/frame.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

#include <cmath>

namespace {
// Percentages in menu order. ReadSettings begins its search at the first, so a tie goes to the
// louder step: 70 is as far from 80 as from 60 and shows at 80.
constexpr int volumeSteps[] = {100, 80, 60, 40, 20};
// SetPaused also compares the status text with this, to tell whether its own text is still
// showing.
const QString pausedText = QStringLiteral("Paused");
} // namespace

RunControls::RunControls(MainWindow* window, QMenu* options) : QObject(window), window(window) {
    options->addSeparator();
    AddPauseItems(options);
    AddSpeedItems(options);
    AddVolumeItems(options);
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &RunControls::FollowApplicationState);
}

// The window's keys work with the menu bar hidden (full screen): the items belong to the
// window as well as to the menu.
void RunControls::AddPauseItems(QMenu* options) {
    pauseItem = options->addAction(QStringLiteral("&Pause"));
    pauseItem->setObjectName(QStringLiteral("pause"));
    pauseItem->setCheckable(true);
    pauseItem->setShortcuts({QKeySequence(Qt::Key_Pause), QKeySequence(Qt::Key_F9)});
    window->addAction(pauseItem);
    // The triggered signal comes from the user's choice and not from setChecked, so SetPaused can
    // tick the item without coming back here. Clearing the flag makes the pause the user's own,
    // which a return to the window does not undo.
    connect(pauseItem, &QAction::triggered, this, [this](bool paused) {
        pausedInBackground = false;
        SetPaused(paused);
    });
    pauseInBackgroundItem = options->addAction(QStringLiteral("Pause in &Background"));
    pauseInBackgroundItem->setObjectName(QStringLiteral("pauseInBackground"));
    pauseInBackgroundItem->setCheckable(true);
    // Storing is enough: FollowApplicationState asks the item itself when the window is left.
    connect(pauseInBackgroundItem, &QAction::triggered, this,
            [](bool on) { SaveSettingNumber("PauseInBackground", on ? 1 : 0); });
}

void RunControls::AddSpeedItems(QMenu* options) {
    // The text after the tab is only shown in the shortcut column. F12 is no shortcut of this item
    // because holding it needs the release too, which TakesKey sees.
    fastForwardItem = options->addAction(QStringLiteral("Fast F&orward\tF12 held"));
    fastForwardItem->setObjectName(QStringLiteral("fastForward"));
    fastForwardItem->setCheckable(true);
    connect(fastForwardItem, &QAction::triggered, this, &RunControls::ShowFastForward);
}

void RunControls::AddVolumeItems(QMenu* options) {
    QMenu* volume = options->addMenu(QStringLiteral("&Volume"));
    volume->setObjectName(QStringLiteral("volume"));
    // The group is exclusive by default, so ticking one step clears the others.
    volumeItems = new QActionGroup(this);
    for (int step : volumeSteps) {
        QAction* item = volume->addAction(QStringLiteral("&%1%").arg(step));
        item->setCheckable(true);
        item->setData(step);
        volumeItems->addAction(item);
    }
    connect(volumeItems, &QActionGroup::triggered, this, [this](QAction* item) {
        SaveSettingNumber("Volume", item->data().toInt());
        ApplyVolume();
    });
    volume->addSeparator();
    muteItem = volume->addAction(QStringLiteral("&Mute"));
    muteItem->setObjectName(QStringLiteral("mute"));
    muteItem->setCheckable(true);
    muteItem->setShortcut(QKeySequence(Qt::Key_F8));
    window->addAction(muteItem);
    connect(muteItem, &QAction::triggered, this, [this](bool muted) {
        SaveSettingNumber("Muted", muted ? 1 : 0);
        ApplyVolume();
    });
}

void RunControls::ReadSettings() {
    pauseInBackgroundItem->setChecked(ReadSettingFlag("PauseInBackground", false));
    // A stored volume between the steps shows at the nearest one and plays as stored.
    const int volume = ReadSettingInRange("Volume", 100, 0, 100);
    // A stored 73 lies 27 from 100, 7 from 80 and 13 from 60, so 80 is ticked while outputVolume
    // gets 73.
    QAction* nearest = volumeItems->actions().front();
    for (QAction* item : volumeItems->actions())
        if (std::abs(item->data().toInt() - volume) < std::abs(nearest->data().toInt() - volume))
            nearest = item;
    // Ticking from code sends no triggered signal, so the stored volume is not overwritten by the
    // step shown.
    nearest->setChecked(true);
    muteItem->setChecked(ReadSettingFlag("Muted", false));
    outputVolume = {volume, muteItem->isChecked()};
}

void RunControls::ApplyVolume() {
    const QAction* chosen = volumeItems->checkedAction();
    // With no step ticked, the volume in use is kept and only the mute changes.
    outputVolume = {chosen ? chosen->data().toInt() : outputVolume.volume, muteItem->isChecked()};
}

bool RunControls::Paused() const {
    return machinePaused;
}

// The picture stays; the sound fades out now, and back in with the first frame after.
void RunControls::SetPaused(bool paused) {
    // Set before the early return, so the tick agrees with the state even when nothing else has to
    // change.
    pauseItem->setChecked(paused);
    if (paused == machinePaused) return;
    machinePaused = paused;
    if (paused) {
        RestartWaveQueue();
        statusBeforePause = window->StatusText();
        window->SetStatusText(pausedText);
    } else if (window->StatusText() == pausedText) {
        // Put back only while "Paused" still shows; a text set during the pause stays.
        window->SetStatusText(statusBeforePause);
    }
}

// Only the held key is forgotten: a ticked Fast Forward item keeps running.
void RunControls::LetGoOfKeys() {
    fastForwardHeld = false;
    ShowFastForward();
}

void RunControls::FollowApplicationState(Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive) LetGoOfKeys();
    if (state == Qt::ApplicationActive) {
        // Ends only a pause made by leaving the window; one the user chose goes on.
        if (pausedInBackground) SetPaused(false);
        pausedInBackground = false;
    } else if (pauseInBackgroundItem->isChecked() && !machinePaused) {
        // Reached only when the machine was running, so the flag never marks a pause that was
        // there before.
        pausedInBackground = true;
        SetPaused(true);
    }
}

// F12 and the menu item share one bit of unpacedRequests: letting go of the key leaves the bit set
// while the item is ticked. The other bits are kept as they are.
void RunControls::ShowFastForward() {
    if (fastForwardHeld || fastForwardItem->isChecked())
        unpacedRequests |= unpacedByFastForwardKey;
    else
        unpacedRequests &= ~uint32_t(unpacedByFastForwardKey);
    ShowSpeed();
}

void RunControls::ShowSpeed() {
    // The delay that counts as 100%: a delay of 10 shows as 200%, 40 as 50% and 30 as 67%, rounded
    // from 66.7. At 20 itself both texts stay empty.
    constexpr int32_t realSpeed = 20;
    QString full, brief;
    if (unpacedRequests & unpacedByFastForwardKey) {
        full = QStringLiteral("Fast forward");
        brief = QStringLiteral("FF");
    } else if (interruptDelay == 0) {
        full = brief = QStringLiteral("Fastest");
    } else if (interruptDelay != realSpeed) {
        // A hand-edited delay gives speeds between the dialog's; a second a frame is 2%.
        brief = QStringLiteral("%1%").arg(std::lround(100.0 * realSpeed / interruptDelay));
        full = QStringLiteral("Speed ") + brief;
    }
    window->Strip().SetMark(StatusStrip::speedMark, full, brief);
}

bool RunControls::TakesKey(const QKeyEvent& key) {
    if (key.key() != Qt::Key_F12) return false;
    // Auto-repeat can arrive as pairs of release and press, which would switch fast forward off
    // and on while the key is down. Repeats are still taken, so they do not go on to the Spectrum.
    if (!key.isAutoRepeat()) {
        fastForwardHeld = key.type() == QEvent::KeyPress;
        ShowFastForward();
    }
    return true;
}
