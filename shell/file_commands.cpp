/*
 * Carries out the open, save, recent-file and reset commands, choosing the loader or writer by the
 * file's ending. The dialog and the named-file route share one frame: the wave device is reset,
 * the work runs inside ReportingErrors, and RestartWaveQueue comes last, also after a reported
 * exception. An open that ran to its end is followed by FollowMachineReplaced whether or not the
 * loader accepted the file.
 */
#include "shell/file_commands.h"

#include "automation/input_recordings.h"
#include "spectrum/reset.h"

#include "machine/rom_images.h"
#include "platform/platform.h"
#include "shell/recent_files.h"
#include "shell/tape_menu.h"
#include "shell/user_prompts.h"
#include "snapshots/sna.h"
#include "snapshots/szx.h"
#include "snapshots/z80.h"
#include "sound/wave_output.h"
#include "spectrum/frame.h"

#include <QFileInfo>

#include <exception>
#include <new>

namespace {

// Captions and patterns alternate between the bars. A new ending belongs in both halves of the
// first entry and in OpenChosenFile, which otherwise hands it to the SNA loader.
const QString openFilter = QStringLiteral(
    "All Spectrum Files (*.sna;*.z80;*.szx;*.rom;*.tap;*.tzx;*.pzx;*.wav;*.rzx)|"
    "*.sna;*.z80;*.szx;*.rom;*.tap;*.tzx;*.pzx;*.wav;*.rzx|"
    "SNA snapshots (*.sna)|*.sna|Z80 snapshots (*.z80)|*.z80|SZX snapshots (*.szx)|*.szx|"
    "ROM images (*.rom)|*.rom|"
    "Tape files (*.tap;*.tzx;*.pzx)|*.tap;*.tzx;*.pzx|Tape recordings (*.wav)|*.wav|"
    "Input recordings (*.rzx)|*.rzx|All Files|*.*");
// Z80 stands first, in agreement with the default suffix for saving and with SaveChosenFile's
// fallback.
const QString saveFilter = QStringLiteral(
    "Z80 snapshot (*.z80)|*.z80|SNA snapshot (*.sna)|*.sna|SZX snapshot (*.szx)|*.szx|"
    "ROM images (*.rom)|*.rom");

// The dot is one of the four characters: "GAME.Z80" gives ".z80". A shorter name comes back whole
// and matches no ending.
QString Ending(const QString& path) {
    return path.right(4).toLower();
}

void StopWaveDevice() {
    if (soundOpen) currentPlatform->ResetWaveDevice();
}

// The loaders and writers report their own refusals; what escapes them (memory running out, a
// fault of the system) is reported here rather than lost.
template <typename Step> void ReportingErrors(QWidget* parent, bool save, Step step) {
    const QString failed = save ? QStringLiteral("The file could not be saved: ")
                                : QStringLiteral("The file could not be opened: ");
    // bad_alloc derives from std::exception, so its handler has to come first or the general
    // message would be shown instead.
    try {
        step();
    } catch (const std::bad_alloc&) {
        CurrentPrompts().ShowMessage(parent, failed + QStringLiteral("there is not enough memory."),
                                     MessageIcon::Exclamation);
    } catch (const std::exception& error) {
        CurrentPrompts().ShowMessage(parent,
                                     failed + QStringLiteral("an unexpected error (%1).")
                                                  .arg(QString::fromLocal8Bit(error.what())),
                                     MessageIcon::Exclamation);
    }
}

void RunFileCommand(QWidget* parent, bool save) {
    StopWaveDevice();
    ReportingErrors(parent, save, [&] {
        FileDialogRequest request;
        request.save = save;
        request.title =
            save ? QStringLiteral("Save As") : QStringLiteral("Open Snapshot or ROM image");
        request.defaultSuffix = save ? QStringLiteral("z80") : QStringLiteral("sna");
        request.filters = TranslateFileFilter(save ? saveFilter : openFilter);
        request.startFolder = LastUsedFolder();
        const QString path = CurrentPrompts().ChooseFile(parent, request);
        // Cancelling leaves only the lambda, so RestartWaveQueue below still runs and the sound
        // resumes.
        if (path.isEmpty()) return;
        if (save ? SaveChosenFile(path) : OpenChosenFile(path)) RememberRecentFile(path);
        if (!save) FollowMachineReplaced();
    });
    RestartWaveQueue();
}

} // namespace

// The name alone decides, not the contents: an ending not listed here, or none, goes to LoadSNA.
bool OpenChosenFile(const QString& path) {
    const std::string file = path.toStdString();
    const QString ending = Ending(path);
    if (ending == QLatin1String(".z80")) return LoadZ80(file);
    if (ending == QLatin1String(".szx")) return LoadSZX(file);
    if (ending == QLatin1String(".rom")) return OpenROMImage(file);
    if (ending == QLatin1String(".rzx")) return OpenInputRecording(file);
    if (ending == QLatin1String(".tap") || ending == QLatin1String(".tzx") ||
        ending == QLatin1String(".pzx") || ending == QLatin1String(".wav"))
        return OpenTapeChosen(path);
    return LoadSNA(file);
}

// An unlisted ending is written as Z80 with the name left unchanged, so "game.txt" goes to SaveZ80
// as "game.txt".
bool SaveChosenFile(const QString& path) {
    const std::string file = path.toStdString();
    const QString ending = Ending(path);
    if (ending == QLatin1String(".sna")) return SaveSNA(file);
    if (ending == QLatin1String(".szx")) return SaveSZX(file);
    if (ending == QLatin1String(".rom")) return SaveROMImage(file);
    return SaveZ80(file);
}

void OpenNamedFile(const QString& path, bool remember) {
    StopWaveDevice();
    ReportingErrors(nullptr, false, [&] {
        if (OpenChosenFile(path) && remember) RememberRecentFile(path);
        FollowMachineReplaced();
    });
    RestartWaveQueue();
}

// The check comes before any loader runs, so a missing file gets this message and not a loader's
// own.
void OpenRecentFile(QWidget* parent, const QString& path) {
    if (!QFileInfo::exists(path)) {
        ForgetRecentFile(path);
        CurrentPrompts().ShowMessage(parent,
                                     path + QStringLiteral("\nThis file no longer exists. It has "
                                                           "been removed from the recent files."),
                                     MessageIcon::Exclamation);
        // This way out bypasses OpenNamedFile, so the restart it would have made is made here.
        RestartWaveQueue();
        return;
    }
    OpenNamedFile(path);
}

void OpenSnapshotOrRom(QWidget* parent) {
    RunFileCommand(parent, false);
}

void SaveSnapshotAs(QWidget* parent) {
    RunFileCommand(parent, true);
}

// Also called by the settings dialog when the user agrees to reset into a newly chosen model.
void ResetSpectrum() {
    RestartWaveQueue();
    ResetMachine();
    FollowMachineReplaced();
}

// Resets the device itself, since ResetSpectrum and the missing recent file arrive here without
// StopWaveDevice.
void RestartWaveQueue() {
    if (!soundOpen) return;
    currentPlatform->ResetWaveDevice();
    QueueFirstWaveBuffers();
}
