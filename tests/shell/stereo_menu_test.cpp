// Options > Sound: the stored choice read into the menu and the output at start, a choice
// stored and applied, and the sound device opened again when the channel count changes.
#include "shell_test_support.h"

#include "shell/stereo_menu.h"
#include "support/private_sound_server.h"

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QtTest>

class StereoMenuTest : public QObject {
    Q_OBJECT
    TemporarySettings settings;
    RecordedWavePlatform platform;

    static QAction* Checked(MainWindow& window) {
        for (QAction* item : window.findChild<QMenu*>("stereo")->actions())
            if (item->isChecked()) return item;
        return nullptr;
    }
    static void Choose(QMenu* menu, const QString& caption) {
        emit menu->aboutToShow();
        for (QAction* item : menu->actions())
            if (item->text() == caption) item->trigger();
    }
    static bool Recording(MainWindow& window) {
        auto* mark = window.findChild<QLabel*>(QStringLiteral("recordingMark"));
        return mark && mark->isVisible();
    }

  private slots:
    void init() { currentPlatform = &platform; }
    void cleanup() { samplingKeepsAyShares = false; }

    // Missing or no number reads as Mono; a number past the last mode as the nearer end.
    void TheStoredChoiceIsReadIntoRange() {
        const struct {
            const char* stored;
            StereoMode mode;
            const char* caption;
        } cases[] = {
            {nullptr, StereoMode::Mono, "&Mono"},  {"1", StereoMode::Abc, "&ABC Stereo"},
            {"2", StereoMode::Acb, "A&CB Stereo"}, {"9", StereoMode::Acb, "A&CB Stereo"},
            {"-3", StereoMode::Mono, "&Mono"},     {"wide", StereoMode::Mono, "&Mono"},
        };
        for (const auto& c : cases) {
            if (c.stored) settings.Set("AYStereo", c.stored);
            MainWindow window;
            ReadStereoSetting(&window);
            QCOMPARE(Checked(window)->text(), QString(c.caption));
            QCOMPARE(platform.Audio().Stereo(), c.mode);
        }
    }

    void AChoiceIsStoredAndApplied() {
        settings.Set("AYStereo", "0");
        MainWindow window;
        ReadStereoSetting(&window);
        Choose(window.findChild<QMenu*>("stereo"), "A&CB Stereo");
        QCOMPARE(settings.Value("AYStereo"), QString("2"));
        QCOMPARE(platform.Audio().Stereo(), StereoMode::Acb);
        QCOMPARE(Checked(window)->text(), QString("A&CB Stereo"));
    }

    // On a real device: from mono to stereo the device opens again with two channels, and a
    // sound recording that ran ends, saved with its one channel; between the two stereo orders
    // the device stays open and a recording runs on.
    void ChangingTheChannelCountOpensTheDeviceAgain() {
        PrivateSoundServer server(2);
        if (!server.failure.empty()) QSKIP(server.failure.c_str());
        qputenv("PULSE_SERVER", server.Address().toUtf8());
        ScriptedPrompts prompts;
        QtPlatform real;
        currentPlatform = &real;
        settings.Set("AYStereo", "0");
        {
            MainWindow window;
            real.AttachWindow(&window);
            window.show();
            ReadStereoSetting(&window);
            soundOpen = OpenWaveOutput();
            QVERIFY(soundOpen);
            QCOMPARE(real.Audio().Channels(), 1);
            auto* stereo = window.findChild<QMenu*>("stereo");
            auto* record = window.findChild<QMenu*>("recordMenu");

            const QString monoPath = settings.Folder() + "/mono.wav";
            prompts.answers = {monoPath};
            Choose(record, "Sound to &WAV...");
            QVERIFY(Recording(window));
            Choose(stereo, "&ABC Stereo");
            QVERIFY(soundOpen);
            QCOMPARE(real.Audio().Channels(), 2);
            QTRY_VERIFY(!Recording(window));
            QFile mono(monoPath);
            QVERIFY(mono.open(QIODevice::ReadOnly));
            QCOMPARE(mono.read(24).at(22), char(1)); // the channel count in its header

            prompts.answers = {settings.Folder() + "/stereo.wav"};
            Choose(record, "Sound to &WAV...");
            Choose(stereo, "A&CB Stereo");
            QCOMPARE(real.Audio().Channels(), 2);
            QCoreApplication::processEvents();
            QVERIFY(Recording(window));
            Choose(record, "&Stop");
            QVERIFY(prompts.messages.empty());
            CloseWaveOutput();
        }
        currentPlatform = &platform;
        qunsetenv("PULSE_SERVER");
    }
};

QTEST_MAIN(StereoMenuTest)
#include "stereo_menu_test.moc"
