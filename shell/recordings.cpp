/*
 * Runs two recordings, sound into a WAV file and the picture into a GIF, each around a recorder
 * member that does the writing. Start asks for a target, starts the recorder and, once that has
 * worked, keeps the path for later messages. Samples then reach the sound recorder through a tap
 * on the audio output, and pictures reach the GIF recorder through FrameEnded. A recording that
 * ends by itself is finished from a zero timer, with stopQueued holding it to one queued call at a
 * time, while Stop finishes at once.
 */
#include "shell/recordings.h"

#include "machine/display.h"
#include "shell/file_commands.h"
#include "shell/qt_platform.h"
#include "shell/recent_files.h"
#include "shell/user_prompts.h"

#include <QFileInfo>
#include <QTimer>

namespace {
// The file to record into, or empty when the user cancelled. The dialog stops the frames, so
// the sound starts afresh after it.
QString ChooseTarget(QWidget* parent, const QString& title, const QString& filter,
                     const QString& suffix) {
    FileDialogRequest request;
    request.save = true;
    request.title = title;
    request.defaultSuffix = suffix;
    request.filters = {filter};
    request.startFolder = LastUsedFolder();
    const QString path = CurrentPrompts().ChooseFile(parent, request);
    // Done before the path is looked at, so a cancelled dialog restarts the sound as well.
    RestartWaveQueue();
    return path;
}

void Report(QWidget* parent, const QString& text) {
    CurrentPrompts().ShowMessage(parent, text, MessageIcon::Exclamation);
}

void ReportNotStarted(QWidget* parent, const QString& what, const QString& path,
                      const std::string& reason) {
    // The three texts go in with one arg call: chained calls would take a %1 inside a file name
    // for a place to fill.
    Report(parent, QStringLiteral("The %1 '%2' could not be started: %3. Nothing was written.")
                       .arg(what, path, QString::fromStdString(reason)));
}

void ReportNotSaved(QWidget* parent, const QString& what, const QString& path,
                    const std::string& reason) {
    Report(parent, QStringLiteral("The %1 '%2' could not be saved: %3. Any file already there "
                                  "was left as it was.")
                       .arg(what, path, QString::fromStdString(reason)));
}
} // namespace

// A recording still running when the window goes is kept, as Stop would keep it.
SoundToWav::~SoundToWav() {
    // The output must let go of the recorder first, since the recorder is a member and is
    // destroyed with this object. The reason for a failed finish is dropped here.
    if (output) output->SetTap(nullptr);
    std::string reason;
    if (Running()) recorder.Finish(reason);
}

void SoundToWav::Start(QWidget* parent) {
    if (Running()) return;
    QtPlatform* platform = CurrentQtPlatform();
    AudioOutput* audio = platform ? &platform->Audio() : nullptr;
    // A sample rate of 0 counts as no sound: the recorder needs the device's rate and channel
    // count to open the file.
    if (!audio || audio->SampleRate() == 0) {
        Report(parent, QStringLiteral("There is no sound to record: sound is switched off, or no "
                                      "sound device could be opened (Options > General "
                                      "Settings)."));
        return;
    }
    const QString chosen = ChooseTarget(parent, QStringLiteral("Record Sound to WAV"),
                                        QStringLiteral("WAV sound (*.wav)"), QStringLiteral("wav"));
    if (chosen.isEmpty()) return;
    std::string reason;
    // Until this succeeds, path, output and the tap are untouched, so a failed start has nothing
    // to undo here.
    if (!recorder.Start(chosen.toStdString(), audio->SampleRate(), audio->Channels(), reason)) {
        ReportNotStarted(parent, QStringLiteral("sound recording"), chosen, reason);
        return;
    }
    path = chosen;
    output = audio;
    // From here the output holds a pointer to the recorder; Finish and the destructor take it
    // back.
    output->SetTap(&recorder);
    recorder.onEnded = [this] { EndedByItself(); };
    RememberLastFolder(QFileInfo(path).absolutePath());
    if (changed) changed();
}

// The device closed, the file is full or a write failed: the recording is finished from the
// event loop, not from inside the output that noticed.
void SoundToWav::EndedByItself() {
    if (stopQueued) return;
    stopQueued = true;
    // Bound to lifetime, the timer's call is dropped when this object is destroyed first, so it
    // cannot run on a dead `this`.
    QTimer::singleShot(0, &lifetime, [this] {
        stopQueued = false;
        // The user may have stopped the recording between the queueing and this call.
        if (!Running()) return;
        // Asked before Finish closes the file, because the message below depends on why the
        // recording ended.
        const bool full = recorder.Full();
        if (Finish(nullptr) && full)
            CurrentPrompts().ShowMessage(
                nullptr,
                QStringLiteral("The sound recording reached the largest size a WAV file can hold "
                               "and was saved as '%1'.")
                    .arg(path),
                MessageIcon::None);
        // Called whether or not the save worked: in both cases the recording has ended.
        if (changed) changed();
    });
}

void SoundToWav::Stop(QWidget* parent) {
    if (Running()) Finish(parent);
}

bool SoundToWav::Finish(QWidget* parent) {
    // Detached before the file is completed, so no more samples are handed to the recorder
    // meanwhile.
    if (output) output->SetTap(nullptr);
    output = nullptr;
    std::string reason;
    if (recorder.Finish(reason)) return true;
    ReportNotSaved(parent, QStringLiteral("sound recording"), path, reason);
    return false;
}

QString AnimationToGif::StatusName() const {
    // With 0 frames left out the name is plain "GIF", with 1 it has the singular wording, and with
    // 5 it reads "GIF (5 frames left out)".
    const uint64_t leftOut = recorder.FramesLeftOut();
    if (leftOut == 0) return QStringLiteral("GIF");
    return leftOut == 1 ? QStringLiteral("GIF (1 frame left out)")
                        : QStringLiteral("GIF (%1 frames left out)").arg(leftOut);
}

void AnimationToGif::Start(QWidget* parent) {
    if (Running()) return;
    const QString chosen =
        ChooseTarget(parent, QStringLiteral("Record Animation (GIF)"),
                     QStringLiteral("GIF animation (*.gif)"), QStringLiteral("gif"));
    if (chosen.isEmpty()) return;
    std::string reason;
    if (!recorder.Start(chosen.toStdString(), ShownFrameShape(), paletteColours, reason)) {
        ReportNotStarted(parent, QStringLiteral("animation"), chosen, reason);
        return;
    }
    path = chosen;
    RememberLastFolder(QFileInfo(path).absolutePath());
    if (changed) changed();
}

void AnimationToGif::FrameEnded() {
    // Failed is asked after the capture, so a failure in this frame is noticed in the same call.
    recorder.CaptureFrame();
    if (!recorder.Failed() || stopQueued) return;
    // A write failed: the recording ends with the message, once the frame end is through.
    stopQueued = true;
    QTimer::singleShot(0, &lifetime, [this] {
        stopQueued = false;
        // Stop returns at once if the recording was stopped in the meantime. It does not call
        // changed itself, so that follows here.
        Stop(nullptr);
        if (changed) changed();
    });
}

void AnimationToGif::Stop(QWidget* parent) {
    if (!Running()) return;
    std::string reason;
    if (!recorder.Finish(reason)) ReportNotSaved(parent, QStringLiteral("animation"), path, reason);
}
