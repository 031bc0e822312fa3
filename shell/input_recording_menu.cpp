/*
 * Puts input recording into the Record menu and lets playback claim the keyboard. InputRecording
 * stores no running flag but asks InputRecordingRunning each time, and so does the menu whenever
 * it opens, so there is no second copy of that state to keep in step.
 */
#include "shell/input_recording_menu.h"

#include "automation/input_recordings.h"
#include "shell/file_commands.h"
#include "shell/recent_files.h"
#include "shell/user_prompts.h"

#include <QAction>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>

bool InputRecording::Running() const {
    return InputRecordingRunning();
}

void InputRecording::Start(QWidget*) {
    if (Running()) return;
    if (StartInputRecording() && changed) changed();
}

void InputRecording::Stop(QWidget* parent) {
    if (!Running()) return;
    FileDialogRequest request;
    request.save = true;
    request.title = QStringLiteral("Save Input Recording");
    request.defaultSuffix = QStringLiteral("rzx");
    request.filters = {QStringLiteral("RZX input recording (*.rzx)")};
    request.startFolder = LastUsedFolder();
    const QString path = CurrentPrompts().ChooseFile(parent, request);
    RestartWaveQueue();
    if (path.isEmpty()) return;
    // A failed save leaves the path out of the recent files and does not call `changed`.
    if (!SaveInputRecording(path.toStdString())) return;
    RememberRecentFile(path);
    if (changed) changed();
}

void AddInputRecordingItems(QMainWindow* window, RecordMenu* recordMenu) {
    auto recording = std::make_unique<InputRecording>();
    // Taken before the move below, because the Stop action still needs the object after its
    // ownership has passed on.
    InputRecording* kind = recording.get();
    QAction* start = recordMenu->Add(std::move(recording));
    QMenu* menu = recordMenu->Menu();
    // removeAction takes the action out without deleting it, so it can be added again beneath the
    // section heading.
    menu->removeAction(start);
    menu->addSection(QStringLiteral("Input recording (RZX)"));
    menu->addAction(start);
    QAction* stop = menu->addAction(QStringLiteral("Stop Recordin&g..."), window,
                                    [window, kind] { kind->Stop(window); });
    QAction* bookmark =
        menu->addAction(QStringLiteral("Insert &Bookmark"), window, [] { InsertInputBookmark(); });
    QAction* rollBack =
        menu->addAction(QStringLiteral("Roll &Back"), window, [] { RollBackInputRecording(); });
    QAction* stopPlayback =
        menu->addAction(QStringLiteral("Stop &Playback"), window, [] { StopInputPlayback(); });
    QObject::connect(menu, &QMenu::aboutToShow, window, [=] {
        const bool recording = InputRecordingRunning();
        stop->setEnabled(recording);
        bookmark->setEnabled(recording);
        rollBack->setEnabled(recording);
        stopPlayback->setEnabled(InputPlaybackRunning());
    });
}

bool InputPlaybackTakesKey(const QKeyEvent& key) {
    if (!InputPlaybackRunning()) return false;
    // Only the press of Escape stops playback, but other keys and releases are claimed too while
    // it runs.
    if (key.type() == QEvent::KeyPress && key.key() == Qt::Key_Escape) StopInputPlayback();
    return true;
}
