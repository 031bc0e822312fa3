// General Settings and Display Options: what they show, store and change.
#include "shell_test_support.h"

#include "machine/display.h"
#include "machine/memory.h"
#include "processor/registers.h"
#include "shell/display_options_dialog.h"
#include "shell/general_settings_dialog.h"
#include "shell/main_window.h"
#include "sound/wave_output.h"
#include "spectrum/frame.h"
#include "spectrum/models.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
// The caption must match exactly, including any & for a shortcut key. The result is null if no
// button has it, and the callers use it unchecked.
QPushButton* Button(QDialog& dialog, const QString& caption) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == caption) return button;
    return nullptr;
}

// Runs the action on the modal dialog that the next command opens.
void AnswerNextDialog(std::function<void(QDialog&)> action) {
    // Arm this before the command that opens the dialog: the command blocks until the dialog
    // closes, and the timer fires meanwhile. The action is copied because it runs after this
    // function has returned, and it must close the dialog.
    QTimer::singleShot(0, [action] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        action(*dialog);
    });
}
} // namespace

// The dialogs work on global state such as interruptDelay, hardware and soundOpen, and the tests
// share the members below. They stay independent only because init sets all of this back.
class DialogsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TemporarySettings> settings;
    // One object serves all tests, so init empties its lists, while settings and platform are made
    // anew.
    ScriptedPrompts prompts;
    std::unique_ptr<RecordedWavePlatform> platform;

  private slots:
    // Qt Test calls init before each test function.
    void init() {
        settings = std::make_unique<TemporarySettings>();
        platform = std::make_unique<RecordedWavePlatform>();
        // A plain pointer to an object owned by this class, so it has to be set again whenever
        // platform is replaced.
        currentPlatform = platform.get();
        interruptDelay = 20;
        hardware.model = Model(0);
        soundOpen = false;
        displayWidth = 256;
        displayHeight = 192;
        prompts.questions.clear();
        prompts.choices.clear();
        prompts.messages.clear();
    }

    void GeneralSettingsShowsTheState() {
        // The state is set before the dialog is built, as the dialog fills its controls from it on
        // construction.
        interruptDelay = 40;
        hardware.model = Model(1);
        soundOpen = true;
        GeneralSettingsDialog dialog;
        QCOMPARE(dialog.windowTitle(), QString("General Settings"));
        // A delay of 40 belongs to the first speed option; the next test shows that the third one
        // stores 10.
        QVERIFY(dialog.SpeedOptions()[0]->isChecked());
        QCOMPARE(dialog.ModelList()->count(), 5);
        const QStringList names = {"ZX Spectrum 48K", "ZX Spectrum 128", "ZX Spectrum +2",
                                   "ZX Spectrum +2A", "ZX Spectrum +3"};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(dialog.ModelList()->itemText(i), names[i]);
            // The entry's data is the model number, here equal to its position. That number is
            // what OK stores as EmulatedModel.
            QCOMPARE(dialog.ModelList()->itemData(i).toInt(), i);
        }
        QCOMPARE(dialog.ModelList()->currentIndex(), 1);
        QVERIFY(dialog.SoundBox()->isEnabled());
        QVERIFY(dialog.SoundBox()->isChecked());
        QCOMPARE(dialog.SpeedOptions()[1]->text(),
                 QString("&Real - Limit emulation to 100% real Spectrum speed"));
        QCOMPARE(dialog.SoundBox()->text(), QString("Enable &sound output"));
    }

    // OK stores the choice; the running machine stays as it is until the user resets.
    void GeneralSettingsOkStoresTheChoice() {
        GeneralSettingsDialog dialog;
        dialog.SpeedOptions()[2]->setChecked(true);
        dialog.ModelList()->setCurrentIndex(4);
        dialog.SoundBox()->setChecked(false);
        Button(dialog, "OK")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The speed takes effect at once, besides being stored.
        QCOMPARE(interruptDelay, 10);
        QCOMPARE(settings->Value("InterruptDelay"), QString("10"));
        QCOMPARE(settings->Value("EmulatedModel"), QString("4"));
        QCOMPARE(settings->Value("SoundEnabled"), QString("0"));
        // OK with sound unticked must not open the wave device.
        QCOMPARE(platform->waveOpens, 0);
    }

    // OK with another model asks at once whether to reset into it. Later keeps the running
    // model, map and timing, so that the strip still tells the truth; Reset now starts the new
    // one in front of the user.
    void AnotherModelAsksToResetNowOrLater() {
        MainWindow window;
        platform->AttachWindow(&window);
        platform->programFolder = settings->Folder().toStdString();
        // The 48K and +2A images are supplied and filled with 0x76, so a loaded image can be
        // recognised in memory.
        for (const char* name :
             {"spectrum.rom", "plus2a_0.rom", "plus2a_1.rom", "plus2a_2.rom", "plus2a_3.rom"})
            Write(settings->Folder() + "/" + name, QByteArray(16384, '\x76'));
        SelectModel(Model(1)); // a snapshot's 128, its ROM images missing
        // Drops the complaints about the missing images, so the check for no messages at the end
        // covers only the resets below.
        prompts.messages.clear();
        // A marker for the running program: it stays at 0x8000 if the machine is left alone, and a
        // reset brings it to 0.
        cpu.pc = 0x8000;
        auto chooseModel = [&](int model) {
            // The model is captured by value, because this lambda is copied and runs later, from
            // the timer, inside the dialog's event loop.
            AnswerNextDialog([model](QDialog& dialog) {
                dialog.findChild<QComboBox*>()->setCurrentIndex(model);
                Button(dialog, "OK")->click();
            });
            window.OptionsMenuClick(1);
        };

        chooseModel(0); // no choice queued: the box is closed, which is Later
        QCOMPARE(prompts.questions.size(), size_t(1));
        QCOMPARE(prompts.questions[0].answers, (QStringList{"Reset now", "Later"}));
        QCOMPARE(prompts.questions[0].text,
                 QString("The ZX Spectrum 48K is chosen. Reset the Spectrum now to start it? The "
                         "program running now will be lost.\n\nWith Later the ZX Spectrum 128 "
                         "runs on until the next File > Reset Spectrum."));
        // The choice is stored even with Later, while the checks that follow show the 128 still
        // running.
        QCOMPARE(settings->Value("EmulatedModel"), QString("0"));
        QCOMPARE(hardware.model, Model(1));
        QVERIFY(paging.enabled);
        // This is the 128's frame, 311 lines of 228 T-states; the 48K has 69888.
        QCOMPARE(frameClock.tstatesPerFrame, 70908);
        QCOMPARE(window.StatusText(), QString("ZX Spectrum 128"));
        QCOMPARE(cpu.pc, uint16_t(0x8000));

        // Choices are positions in the answers offered, so 0 is Reset now.
        prompts.choices = {0};
        chooseModel(3);
        QCOMPARE(prompts.questions.size(), size_t(2));
        QCOMPARE(settings->Value("EmulatedModel"), QString("3"));
        QCOMPARE(hardware.model, Model(3));
        QCOMPARE(window.StatusText(), QString("ZX Spectrum +2A"));
        QCOMPARE(cpu.pc, uint16_t(0));
        // The byte from the image files shows that the reset loaded the new model's ROM as well as
        // changing its number.
        QCOMPARE(memory.banks[11][0], uint8_t(0x76));
        QVERIFY(prompts.messages.empty());

        // The model running now: nothing to ask.
        chooseModel(3);
        QCOMPARE(prompts.questions.size(), size_t(2));
    }

    // An odd stored speed selects no option, and OK keeps and stores it again.
    void UnlistedSpeedIsKept() {
        interruptDelay = 15;
        hardware.model = Model(3);
        GeneralSettingsDialog dialog;
        for (QRadioButton* option : dialog.SpeedOptions())
            QVERIFY(!option->isChecked());
        QCOMPARE(dialog.ModelList()->currentIndex(), 3);
        Button(dialog, "OK")->click();
        QCOMPARE(interruptDelay, 15);
        QCOMPARE(settings->Value("InterruptDelay"), QString("15"));
        QCOMPARE(hardware.model, Model(3));
        QCOMPARE(settings->Value("EmulatedModel"), QString("3"));
        // The model in the list is the one running, so OK has nothing to ask.
        QVERIFY(prompts.questions.empty());
    }

    void CancelAndCloseBoxChangeNothing() {
        for (bool closeBox : {false, true}) {
            GeneralSettingsDialog dialog;
            // QDialog turns a close into a rejection only while it is visible, so the dialog is
            // shown first.
            dialog.show();
            // All three controls are moved off their current values, so anything that Cancel let
            // through would be seen below.
            dialog.SpeedOptions()[3]->setChecked(true);
            dialog.ModelList()->setCurrentIndex(1);
            dialog.SoundBox()->setChecked(true);
            if (closeBox)
                dialog.close();
            else
                Button(dialog, "Cancel")->click();
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            QCOMPARE(interruptDelay, 20);
            QCOMPARE(hardware.model, Model(0));
            QVERIFY(!soundOpen);
            // Not even the old values may be written back.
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
        // The index ends at the last buffer queued, in step with the 12 writes.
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
        // Counted only now, so that resets made while opening the device and building the window
        // do not enter the sum.
        const int resetsBefore = platform->waveResets;
        window.OptionsMenuClick(1);
        QVERIFY(!soundOpen);
        QCOMPARE(platform->waveCloses, 1);
        // The fade before the dialog, and the close dropping what was queued.
        QCOMPARE(platform->waveResets, resetsBefore + 2);
        // With the device closed the Options command queues nothing, unlike in the test before.
        QVERIFY(platform->waveWrites.empty());
    }

    void DisplayOptionsSelectsTheSizeAndOkApplies() {
        MainWindow window;
        platform->AttachWindow(&window);
        // Set after the window is built, so the dialog starts at 512 x 384 and the change to 256 x
        // 192 is a real one.
        displayWidth = 512;
        displayHeight = 384;
        DisplayOptionsDialog dialog;
        QCOMPARE(dialog.windowTitle(), QString("Display Options"));
        const auto& buttons = dialog.SizeButtons();
        QCOMPARE(buttons[3]->text(), QString("&Doube size (512 x 384)"));
        // Exactly one button is checked, the one whose size matches both globals.
        for (size_t i = 0; i < buttons.size(); ++i)
            QCOMPARE(buttons[i]->isChecked(), i == 3);
        buttons[0]->setChecked(true);
        Button(dialog, "OK")->click();
        QCOMPARE(displayWidth, 256);
        QCOMPARE(displayHeight, 192);
        QCOMPARE(settings->Value("DisplayWidth"), QString("256"));
        QCOMPARE(settings->Value("DisplayHeight"), QString("192"));
        // The window follows at once: 24 more than the picture across, and 28 and a further 25
        // more down.
        QCOMPARE(window.centralWidget()->size(), QSize(280, 220 + 25));
    }

    void DisplayOptionsCancelCloseBoxAndOddSize() {
        // No button has this size, so none is checked, and OK then leaves the size alone and
        // stores nothing. An unlisted speed in General Settings is stored again instead.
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
        // Checked once for all three ways out: OK without a choice, Cancel and the close box.
        QVERIFY(settings->Keys().isEmpty());
    }

    // With sound open, closing a dialog by its close box still restarts the wave queue.
    void OptionsCommandRestartsTheQueueAfterTheCloseBox() {
        soundOpen = OpenWaveOutput();
        QVERIFY(soundOpen);
        MainWindow window;
        // Stands for 30 buffers already queued. Ending with 12 and not 42 shows that the old queue
        // was dropped before the new one was filled.
        platform->waveWrites.assign(30, 441);
        AnswerNextDialog([](QDialog& dialog) { dialog.close(); });
        window.OptionsMenuClick(2);
        QCOMPARE(platform->waveWrites.size(), size_t(12));
        QCOMPARE(waveBufferIndex, 12);
        // init only clears the flag and replaces the platform, so the device is closed here while
        // its platform still exists.
        CloseWaveOutput();
    }
};

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
