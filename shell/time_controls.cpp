#include "shell/time_controls.h"

#include "shell/file_commands.h"
#include "shell/main_window.h"
#include "shell/run_controls.h"
#include "shell/status_strip.h"
#include "spectrum/time_control.h"

#include <QAction>
#include <QActionGroup>
#include <QKeyEvent>
#include <QMenu>

namespace {
constexpr Qt::Key rewindKey = Qt::Key_F4;
constexpr Qt::Key frameAdvanceKey = Qt::Key_F10;
} // namespace

// The items belong to the window as well as to the menu, so their keys work with the menu bar
// hidden (full screen).
TimeControls::TimeControls(MainWindow* window, QMenu* options) : QObject(window), window(window) {
    options->addSeparator();
    rewindItem = options->addAction(QStringLiteral("&Rewind\tF4 held"));
    rewindItem->setObjectName(QStringLiteral("rewind"));
    rewindItem->setCheckable(true);
    connect(rewindItem, &QAction::triggered, this, [this](bool on) {
        ChooseRewind(on);
        if (!on) HoldRewind(false);
    });

    QAction* advance = options->addAction(QStringLiteral("Fra&me Advance"));
    advance->setObjectName(QStringLiteral("frameAdvance"));
    advance->setShortcut(QKeySequence(frameAdvanceKey));
    window->addAction(advance);
    connect(advance, &QAction::triggered, this, &TimeControls::AdvanceFrame);

    QMenu* runAhead = options->addMenu(QStringLiteral("Run-&Ahead"));
    runAhead->setObjectName(QStringLiteral("runAhead"));
    runAheadItems = new QActionGroup(this);
    for (int frames = 0; frames <= mostRunAheadFrames; ++frames) {
        const QString caption = frames == 0   ? QStringLiteral("&Off")
                                : frames == 1 ? QStringLiteral("&1 Frame")
                                              : QStringLiteral("&%1 Frames").arg(frames);
        QAction* item = runAhead->addAction(caption);
        item->setCheckable(true);
        item->setData(frames);
        runAheadItems->addAction(item);
    }
    connect(runAheadItems, &QActionGroup::triggered, this,
            [](QAction* item) { ChooseRunAhead(item->data().toInt()); });
}

void TimeControls::ReadSettings() {
    LoadTimeControlSettings();
    rewindItem->setChecked(timeControl.rewindOn);
    for (QAction* item : runAheadItems->actions())
        item->setChecked(item->data().toInt() == timeControl.runAheadFrames);
}

bool TimeControls::TakesKey(const QKeyEvent& key) {
    if (key.key() != rewindKey) return false;
    if (!key.isAutoRepeat()) HoldRewind(key.type() == QEvent::KeyPress);
    return true;
}

void TimeControls::LetGoOfKeys() {
    HoldRewind(false);
}

// While the key is held the status strip says so where the speed shows. The frames put back
// are silent: the sound fades out at once, as for the pause, and back in with the first frame
// run after.
void TimeControls::HoldRewind(bool held) {
    if (held && !timeControl.rewindOn) {
        window->Strip().ShowNotice(QStringLiteral("Rewind is off (Options > Rewind)"));
        return;
    }
    if (held == timeControl.rewindHeld) return;
    timeControl.rewindHeld = held;
    if (held) {
        RestartWaveQueue();
        window->Strip().SetMark(StatusStrip::speedMark, QStringLiteral("Rewinding"),
                                QStringLiteral("RW"));
    } else {
        window->Controls().ShowSpeed();
    }
}

// A frame at a time while paused; running, the first press pauses.
void TimeControls::AdvanceFrame() {
    if (!window->Controls().Paused())
        window->Controls().SetPaused(true);
    else
        ++timeControl.framesToAdvance;
}
