// General Settings and Display Options: what they show, store and change.
#include "shell_test_support.h"

#include "machine/display.h"
#include "machine/models.h"
#include "processor/frame.h"
#include "shell/display_options_dialog.h"
#include "shell/general_settings_dialog.h"
#include "shell/main_window.h"
#include "sound/wave_output.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
QPushButton* Button(QDialog& dialog, const QString& caption) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == caption) return button;
    return nullptr;
}

// Runs the action on the modal dialog that the next command opens.
void AnswerNextDialog(std::function<void(QDialog&)> action) {
    QTimer::singleShot(0, [action] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        action(*dialog);
    });
}
} // namespace

class DialogsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TemporarySettings> settings;
    ScriptedPrompts prompts;
    std::unique_ptr<RecordedWavePlatform> platform;

  private slots:
    void init() {
        settings = std::make_unique<TemporarySettings>();
        platform = std::make_unique<RecordedWavePlatform>();
        currentPlatform = platform.get();
        interruptDelay = 20;
        currentModel = 0;
        soundOpen = false;
        displayWidth = 256;
        displayHeight = 192;
    }

    void GeneralSettingsShowsTheState() {
        interruptDelay = 40;
        currentModel = 1;
        soundOpen = true;
        GeneralSettingsDialog dialog;
        QCOMPARE(dialog.windowTitle(), QString("General Settings"));
        QVERIFY(dialog.SpeedOptions()[0]->isChecked());
        QCOMPARE(dialog.ModelList()->count(), 3);
        const QStringList names = {"ZX Spectrum 48K", "ZX Spectrum 128", "ZX Spectrum +2"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(dialog.ModelList()->itemText(i), names[i]);
            QCOMPARE(dialog.ModelList()->itemData(i).toInt(), i);
        }
        QCOMPARE(dialog.ModelList()->currentIndex(), 1);
        QVERIFY(dialog.SoundBox()->isEnabled());
        QVERIFY(dialog.SoundBox()->isChecked());
        QCOMPARE(dialog.SpeedOptions()[1]->text(),
                 QString("&Real - Limit emulation to 100% real Spectrum speed"));
        QCOMPARE(dialog.SoundBox()->text(), QString("Enable &sound output"));
    }

    void GeneralSettingsOkStoresTheChoice() {
        GeneralSettingsDialog dialog;
        dialog.SpeedOptions()[2]->setChecked(true);
        dialog.ModelList()->setCurrentIndex(2);
        dialog.SoundBox()->setChecked(false);
        Button(dialog, "OK")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(interruptDelay, 10);
        QCOMPARE(currentModel, 2);
        QCOMPARE(settings->Value("InterruptDelay"), QString("10"));
        QCOMPARE(settings->Value("EmulatedModel"), QString("2"));
        QCOMPARE(settings->Value("SoundEnabled"), QString("0"));
        QCOMPARE(platform->waveOpens, 0);
    }

    // The model changes at once, its memory map and ROMs only at the next reset.
    void ChoosingThe48KOnThe128KeepsThe128KMap() {
        SelectModel(1);
        GeneralSettingsDialog dialog;
        dialog.ModelList()->setCurrentIndex(0);
        Button(dialog, "OK")->click();
        QCOMPARE(currentModel, 0);
        QVERIFY(pagingEnabled);
        QCOMPARE(tstatesPerFrame, 70908);
        QCOMPARE(settings->Value("EmulatedModel"), QString("0"));
    }

    // An odd stored speed selects no option, and OK keeps and stores it again.
    void UnlistedSpeedAndModelAreKept() {
        interruptDelay = 15;
        currentModel = 3; // +2A: only the stored setting reaches it
        GeneralSettingsDialog dialog;
        for (QRadioButton* option : dialog.SpeedOptions())
            QVERIFY(!option->isChecked());
        QCOMPARE(dialog.ModelList()->currentIndex(), -1);
        Button(dialog, "OK")->click();
        QCOMPARE(interruptDelay, 15);
        QCOMPARE(settings->Value("InterruptDelay"), QString("15"));
        QCOMPARE(currentModel, 3);
        QCOMPARE(settings->Value("EmulatedModel"), QString("3"));
    }

    void CancelAndCloseBoxChangeNothing() {
        for (bool closeBox : {false, true}) {
            GeneralSettingsDialog dialog;
            dialog.show();
            dialog.SpeedOptions()[3]->setChecked(true);
            dialog.ModelList()->setCurrentIndex(1);
            dialog.SoundBox()->setChecked(true);
            if (closeBox)
                dialog.close();
            else
                Button(dialog, "Cancel")->click();
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            QCOMPARE(interruptDelay, 20);
            QCOMPARE(currentModel, 0);
            QVERIFY(!soundOpen);
            QVERIFY(settings->Keys().isEmpty());
        }
    }

    // Ticking sound opens the device; the Options command then queues buffers 1 to 12.
    void TickingSoundOpensItAndRestartsTheQueue() {
        MainWindow window;
        platform->AttachWindow(&window);
        AnswerNextDialog([](QDialog& dialog) {
            dialog.findChild<QCheckBox*>()->setChecked(true);
            Button(dialog, "OK")->click();
        });
        window.OptionsMenuClick(1);
        QCOMPARE(settings->Value("SoundEnabled"), QString("1"));
        QVERIFY(soundOpen);
        QCOMPARE(platform->waveOpens, 1);
        QCOMPARE(platform->waveResets, 1);
        QCOMPARE(platform->waveWrites.size(), size_t(12));
        QCOMPARE(waveBufferIndex, 12);
    }

    void UntickingSoundClosesIt() {
        std::string error;
        soundOpen = OpenWaveOutput();
        QVERIFY(soundOpen);
        MainWindow window;
        AnswerNextDialog([](QDialog& dialog) {
            dialog.findChild<QCheckBox*>()->setChecked(false);
            Button(dialog, "OK")->click();
        });
        const int resetsBefore = platform->waveResets;
        window.OptionsMenuClick(1);
        QVERIFY(!soundOpen);
        QCOMPARE(platform->waveCloses, 1);
        // The fade before the dialog, and the close dropping what was queued.
        QCOMPARE(platform->waveResets, resetsBefore + 2);
        QVERIFY(platform->waveWrites.empty());
    }

    void DisplayOptionsSelectsTheSizeAndOkApplies() {
        MainWindow window;
        platform->AttachWindow(&window);
        displayWidth = 512;
        displayHeight = 384;
        DisplayOptionsDialog dialog;
        QCOMPARE(dialog.windowTitle(), QString("Display Options"));
        const auto& buttons = dialog.SizeButtons();
        QCOMPARE(buttons[3]->text(), QString("&Doube size (512 x 384)"));
        for (size_t i = 0; i < buttons.size(); ++i)
            QCOMPARE(buttons[i]->isChecked(), i == 3);
        buttons[0]->setChecked(true);
        Button(dialog, "OK")->click();
        QCOMPARE(displayWidth, 256);
        QCOMPARE(displayHeight, 192);
        QCOMPARE(settings->Value("DisplayWidth"), QString("256"));
        QCOMPARE(settings->Value("DisplayHeight"), QString("192"));
        QCOMPARE(window.centralWidget()->size(), QSize(280, 220 + 25));
    }

    void DisplayOptionsCancelCloseBoxAndOddSize() {
        displayWidth = 300;
        displayHeight = 200;
        {
            DisplayOptionsDialog dialog;
            for (QRadioButton* button : dialog.SizeButtons())
                QVERIFY(!button->isChecked());
            Button(dialog, "OK")->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        for (bool closeBox : {false, true}) {
            DisplayOptionsDialog dialog;
            dialog.show();
            dialog.SizeButtons()[4]->setChecked(true);
            if (closeBox)
                dialog.close();
            else
                Button(dialog, "Cancel")->click();
        }
        QCOMPARE(displayWidth, 300);
        QCOMPARE(displayHeight, 200);
        QVERIFY(settings->Keys().isEmpty());
    }

    // With sound open, closing a dialog by its close box still restarts the wave queue.
    void OptionsCommandRestartsTheQueueAfterTheCloseBox() {
        soundOpen = OpenWaveOutput();
        QVERIFY(soundOpen);
        MainWindow window;
        platform->waveWrites.assign(30, 441);
        AnswerNextDialog([](QDialog& dialog) { dialog.close(); });
        window.OptionsMenuClick(2);
        QCOMPARE(platform->waveWrites.size(), size_t(12));
        QCOMPARE(waveBufferIndex, 12);
        CloseWaveOutput();
    }
};

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
