/*
 * Connects the menus to the tape deck and stands between the user and the loss of saved blocks.
 * Ejecting and opening another tape both pass through MayLetTapeGo, which may in turn run
 * SaveTapeAs, and the tape is replaced or removed only if it returns true. The settings live in
 * the global tape state: ReadTapeSettings fills them, and the menu's items show and change them in
 * place. ReadTapeSettings therefore has to come before AddTapeMenu, which takes the ticks from
 * them.
 */
#include "shell/tape_menu.h"

#include "platform/settings.h"
#include "shell/file_commands.h"
#include "shell/recent_files.h"
#include "shell/tape_browser.h"
#include "shell/user_prompts.h"
#include "spectrum/auto_load.h"
#include "spectrum/frame.h"
#include "tape/rom_traps.h"
#include "tape/tape_deck.h"
#include "tape/tape_file.h"

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <memory>

namespace {

// Captions and patterns alternate between the bars; TranslateFileFilter turns them into the
// dialog's form.
const QString saveTapeFilter =
    QStringLiteral("TZX tape (*.tzx)|*.tzx|TAP tape (*.tap)|*.tap|PZX tape (*.pzx)|*.pzx|"
                   "WAV recording (*.wav)|*.wav");

// The item keeps a reference to setting, which must outlive the menu, as the fields of the global
// tape do. The tick is set before toggled is connected, so building the menu writes nothing back
// to the settings.
QAction* AddSetting(QMenu* menu, const QString& caption, const char* key, bool& setting) {
    QAction* item = menu->addAction(caption);
    item->setCheckable(true);
    item->setChecked(setting);
    QObject::connect(item, &QAction::toggled, menu, [key, &setting](bool on) {
        setting = on;
        SaveSettingNumber(key, on ? 1 : 0);
    });
    return item;
}

} // namespace

void ReadTapeSettings() {
    tape.instantLoading = ReadSettingFlag("TapeInstantLoading", true);
    tape.fastLoading = ReadSettingFlag("TapeFastLoading", true);
    tape.autoLoad = ReadSettingFlag("TapeAutoLoad", true);
    tape.loadingNoise = ReadSettingFlag("TapeLoadingNoise", true);
}

void AddTapeMenu(QMainWindow* window, QMenu* fileMenu) {
    fileMenu->addSeparator();
    QAction* saveTape = fileMenu->addAction(QStringLiteral("Save &Tape As..."));
    QObject::connect(saveTape, &QAction::triggered, window, [window] { SaveTapeAs(window); });

    QMenu* menu = window->menuBar()->addMenu(QStringLiteral("&Tape"));
    menu->setObjectName(QStringLiteral("tapeMenu"));
    QAction* play = menu->addAction(QStringLiteral("&Play"), [] { PlayTape(); });
    QAction* stop = menu->addAction(QStringLiteral("&Stop"), [] { StopTape(); });
    QAction* rewind = menu->addAction(QStringLiteral("&Rewind"), [] { RewindTape(); });
    QAction* eject =
        menu->addAction(QStringLiteral("&Eject"), window, [window] { EjectTapeAsked(window); });
    menu->addSeparator();
    // The QPointer turns null when the browser deletes itself on closing, and the next choice then
    // makes a new one; an open browser is just brought to the front. The shared pointer lets the
    // handler, which holds its captures as const, still change it.
    auto browser = std::make_shared<QPointer<TapeBrowser>>();
    menu->addAction(QStringLiteral("Tape &Browser..."), window, [window, browser] {
        if (!*browser) *browser = new TapeBrowser(window);
        (*browser)->show();
        (*browser)->raise();
        (*browser)->activateWindow();
    });
    menu->addSeparator();
    AddSetting(menu, QStringLiteral("&Instant Loading"), "TapeInstantLoading", tape.instantLoading);
    AddSetting(menu, QStringLiteral("&Fast Loading"), "TapeFastLoading", tape.fastLoading);
    AddSetting(menu, QStringLiteral("&Auto-Load on Open"), "TapeAutoLoad", tape.autoLoad);
    AddSetting(menu, QStringLiteral("Loading &Noise"), "TapeLoadingNoise", tape.loadingNoise);
    // The deck's commands only where they can act.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [=] {
        play->setEnabled(TapeCanPlay());
        stop->setEnabled(tape.playing);
        rewind->setEnabled(tape.inserted);
        eject->setEnabled(tape.inserted);
        saveTape->setEnabled(tape.inserted);
    });
    // Save Tape As sits in the File menu, so its state has to be brought up to date when that menu
    // opens as well.
    QObject::connect(fileMenu, &QMenu::aboutToShow, saveTape,
                     [saveTape] { saveTape->setEnabled(tape.inserted); });
}

bool MayLetTapeGo(QWidget* parent, const QString& when) {
    // An empty deck, or a tape with no unsaved blocks, may go without a question.
    if (!tape.inserted || !tape.changed) return true;
    const int answer = CurrentPrompts().Ask(
        parent,
        QStringLiteral("The tape in the deck holds blocks that a program saved and that are in no "
                       "file yet. They are lost when %1.\n\nSave the tape first?")
            .arg(when),
        {QStringLiteral("&Save Tape As..."), QStringLiteral("&Discard"), QStringLiteral("Cancel")});
    // The answers count from 0 in the order of the buttons. Saving lets the tape go only if the
    // file was written: a cancelled dialog or a failed write keeps it in the deck, as Cancel does.
    const bool mayGo = answer == 1 || (answer == 0 && SaveTapeAs(parent));
    RestartWaveQueue();
    return mayGo;
}

void EjectTapeAsked(QWidget* parent) {
    if (MayLetTapeGo(parent, QStringLiteral("the tape is ejected"))) EjectTape();
}

bool OpenTapeChosen(const QString& path) {
    std::vector<TapeBlock> blocks;
    // Read before anything is asked, so a file that cannot be read leaves the deck as it was and
    // raises no question.
    if (!ReadTapeFile(path.toStdString(), blocks)) return false;
    const QString name = QFileInfo(path).fileName();
    // The name completes the question's sentence: "They are lost when Game.tap takes its place."
    if (!MayLetTapeGo(QApplication::activeWindow(), name + QStringLiteral(" takes its place")))
        return false;
    InsertTape(std::move(blocks), name.toStdString());
    // A machine still at its start-up screen has nothing to lose by the reset.
    if (tape.autoLoad || hardware.asReset) StartTapeAutoLoad();
    return true;
}

bool SaveTapeAs(QWidget* parent) {
    if (!tape.inserted) return false;
    FileDialogRequest request;
    request.save = true;
    request.title = QStringLiteral("Save Tape As");
    request.defaultSuffix = QStringLiteral("tzx");
    request.filters = TranslateFileFilter(saveTapeFilter);
    request.startFolder = LastUsedFolder();
    const QString path = CurrentPrompts().ChooseFile(parent, request);
    // An empty path means that no file was chosen; nothing is written then, and the result is
    // false as for a failed write.
    const bool saved = !path.isEmpty() && SaveTapeFile(path.toStdString());
    // A file that was not written stays out of the recent files.
    if (saved) RememberRecentFile(path);
    RestartWaveQueue();
    return saved;
}
