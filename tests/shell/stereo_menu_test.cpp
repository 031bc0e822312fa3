// Options > Sound: the stored choice read into the menu and the output at start, and a choice
// stored and applied.
#include "shell_test_support.h"

#include "shell/stereo_menu.h"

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

  private slots:
    void init() { currentPlatform = &platform; }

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
        for (QAction* item : window.findChild<QMenu*>("stereo")->actions())
            if (item->text() == "A&CB Stereo") item->trigger();
        QCOMPARE(settings.Value("AYStereo"), QString("2"));
        QCOMPARE(platform.Audio().Stereo(), StereoMode::Acb);
        QCOMPARE(Checked(window)->text(), QString("A&CB Stereo"));
    }
};

QTEST_MAIN(StereoMenuTest)
#include "stereo_menu_test.moc"
