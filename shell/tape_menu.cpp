#include "shell/tape_menu.h"

#include "platform/settings.h"
#include "processor/frame.h"
#include "shell/file_commands.h"
#include "shell/recent_files.h"
#include "shell/tape_browser.h"
#include "shell/user_prompts.h"
#include "tape/auto_load.h"
#include "tape/tape_deck.h"
#include "tape/tape_file.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <memory>

namespace {

const QString saveTapeFilter = QStringLiteral("TZX tape (*.tzx)|*.tzx|TAP tape (*.tap)|*.tap");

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
    tapeFastLoading = ReadSettingFlag("TapeFastLoading", true);
    tapeAutoLoad = ReadSettingFlag("TapeAutoLoad", true);
    tapeLoadingNoise = ReadSettingFlag("TapeLoadingNoise", true);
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
    QAction* eject = menu->addAction(QStringLiteral("&Eject"), [] { EjectTape(); });
    menu->addSeparator();
    auto browser = std::make_shared<QPointer<TapeBrowser>>();
    menu->addAction(QStringLiteral("Tape &Browser..."), window, [window, browser] {
        if (!*browser) *browser = new TapeBrowser(window);
        (*browser)->show();
        (*browser)->raise();
        (*browser)->activateWindow();
    });
    menu->addSeparator();
    AddSetting(menu, QStringLiteral("&Fast Loading"), "TapeFastLoading", tapeFastLoading);
    AddSetting(menu, QStringLiteral("&Auto-Load on Open"), "TapeAutoLoad", tapeAutoLoad);
    AddSetting(menu, QStringLiteral("Loading &Noise"), "TapeLoadingNoise", tapeLoadingNoise);
    // The deck's commands only where they can act.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [=] {
        play->setEnabled(tapeInserted && !tapePlaying);
        stop->setEnabled(tapePlaying);
        rewind->setEnabled(tapeInserted);
        eject->setEnabled(tapeInserted);
        saveTape->setEnabled(tapeInserted);
    });
    QObject::connect(fileMenu, &QMenu::aboutToShow, saveTape,
                     [saveTape] { saveTape->setEnabled(tapeInserted); });
}

bool OpenTapeChosen(const QString& path) {
    if (tapeChanged) {
        // A program saved onto the tape in the deck; the file on disk never had those blocks.
        CurrentPrompts().ShowMessage(
            nullptr,
            QStringLiteral("The tape in the deck holds blocks that a program saved and that were "
                           "never written to a file. They are taken out with that tape."),
            MessageIcon::None);
    }
    if (!OpenTapeFile(path.toStdString())) return false;
    // A machine still at its start-up screen has nothing to lose by the reset.
    if (tapeAutoLoad || machineAsReset) StartTapeAutoLoad();
    return true;
}

void SaveTapeAs(QWidget* parent) {
    if (!tapeInserted) return;
    FileDialogRequest request;
    request.save = true;
    request.title = QStringLiteral("Save Tape As");
    request.defaultSuffix = QStringLiteral("tzx");
    request.filters = TranslateFileFilter(saveTapeFilter);
    request.startFolder = LastUsedFolder();
    const QString path = CurrentPrompts().ChooseFile(parent, request);
    if (!path.isEmpty() && SaveTapeFile(path.toStdString())) RememberRecentFile(path);
    RestartWaveQueue();
}
