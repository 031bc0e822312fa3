// The status strip at every width: each part readable, none over another, the longest forms
// where they fit.
#include "shell_test_support.h"

#include "shell/run_controls.h"
#include "shell/status_strip.h"
#include "spectrum/frame.h"

#include <QLabel>

namespace {
const QString tapeText = QStringLiteral("Tape: block 2 of 2, stopped");
const QString machineText = QStringLiteral("ZX Spectrum 48K") + statusPartSeparator + tapeText;

// The parts shown now, left to right.
std::vector<const QLabel*> ShownParts(const StatusStrip& strip) {
    std::vector<const QLabel*> parts;
    for (const QLabel* label : strip.findChildren<QLabel*>())
        if (label->isVisible()) parts.push_back(label);
    std::sort(parts.begin(), parts.end(),
              [](const QLabel* a, const QLabel* b) { return a->x() < b->x(); });
    return parts;
}

QString Shown(const StatusStrip& strip, const char* name) {
    const auto* label = strip.findChild<QLabel*>(QString::fromLatin1(name));
    return label && label->isVisible() ? label->text() : QString();
}
} // namespace

class StatusStripTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TemporarySettings> settings;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<RecordedWavePlatform> platform;
    std::unique_ptr<MainWindow> window;

  private slots:
    void init() { BuildTestWindow(settings, prompts, platform, window); }
    void cleanup() {
        window.reset();
        interruptDelay = 20;
        unpacedRequests = 0;
    }

    void ModelNamesAreShortenedPartByPart() {
        QCOMPARE(BriefStatusText(machineText), QStringLiteral("48K   ") + tapeText);
        QCOMPARE(BriefStatusText(QStringLiteral("ZX Spectrum +2A")), QStringLiteral("+2A"));
        QCOMPARE(BriefStatusText(tapeText), tapeText);
        QCOMPARE(BriefStatusText(QStringLiteral("Paused")), QStringLiteral("Paused"));
    }

    // From the narrowest window to a wide one, with a tape, a speed and exact timing: every
    // part lies inside the strip, clear of the next, wide enough for its whole text. From the
    // exact mode's 1x window on (320 pixels) the tape's state is there in full; the marks are
    // never cut.
    void EveryPartIsReadableAtEveryWidth() {
        StatusStrip strip(nullptr);
        strip.SetText(machineText);
        strip.SetMark(StatusStrip::speedMark, QStringLiteral("Speed 200%"), QStringLiteral("200%"));
        strip.SetMark(StatusStrip::exactTimingMark, QStringLiteral("Exact timing"),
                      QStringLiteral("Exact"));
        strip.show();
        const QFontMetrics metrics(strip.font());
        for (int width = 140; width <= 900; width += 4) {
            strip.resize(width, 25);
            const std::vector<const QLabel*> parts = ShownParts(strip);
            QVERIFY(parts.size() == 3);
            for (size_t i = 0; i < parts.size(); ++i) {
                const QRect place = parts[i]->geometry();
                QVERIFY2(place.left() >= 0 && place.right() < width, qPrintable(parts[i]->text()));
                QVERIFY2(
                    place.width() >= metrics.horizontalAdvance(parts[i]->text()),
                    qPrintable(QStringLiteral("%1 cut at %2").arg(parts[i]->text()).arg(width)));
                if (i > 0) QVERIFY(parts[i - 1]->geometry().right() + 8 < place.left());
            }
            const QString marks = Shown(strip, "speedMark") + Shown(strip, "exactHardwareMark");
            QVERIFY(marks == "200%Exact" || marks == "Speed 200%Exact timing");
            if (width >= 320)
                QVERIFY2(Shown(strip, "statusText").endsWith(tapeText),
                         qPrintable(QString::number(width)));
            if (width >= 600) QCOMPARE(Shown(strip, "statusText"), machineText);
        }
    }

    // The speed shows when it is not real speed, fast forward while it runs.
    void TheSpeedIsShownUnlessItIsRealSpeed() {
        window->show();
        const struct {
            int32_t delay;
            bool fastForward;
            const char* shown;
        } cases[] = {
            {20, false, ""},           {40, false, "Speed 50%"},  {10, false, "Speed 200%"},
            {0, false, "Fastest"},     {1000, false, "Speed 2%"}, {20, true, "Fast forward"},
            {0, true, "Fast forward"}, {10, false, "Speed 200%"},
        };
        for (const auto& c : cases) {
            interruptDelay = c.delay;
            unpacedRequests = c.fastForward ? uint32_t(unpacedByFastForwardKey) : 0;
            window->Controls().ShowSpeed();
            QCOMPARE(Shown(window->Strip(), "speedMark"), QString(c.shown));
        }
        // F12 held and let go.
        interruptDelay = 20;
        unpacedRequests = 0;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
        QCoreApplication::sendEvent(window->centralWidget(), &press);
        QCOMPARE(Shown(window->Strip(), "speedMark"), QString("Fast forward"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_F12, Qt::NoModifier);
        QCoreApplication::sendEvent(window->centralWidget(), &release);
        QCOMPARE(Shown(window->Strip(), "speedMark"), QString());
    }

    // A notice takes the text's place for a moment; the text meanwhile set shows after it.
    void ANoticeShowsForAMoment() {
        StatusStrip strip(nullptr);
        strip.resize(280, 25);
        strip.show();
        strip.SetText(QStringLiteral("ZX Spectrum 48K"));
        strip.ShowNotice(QStringLiteral("Quick saved"));
        QCOMPARE(Shown(strip, "statusNotice"), QString("Quick saved"));
        QCOMPARE(Shown(strip, "statusText"), QString());
        strip.SetText(QStringLiteral("ZX Spectrum 128"));
        QCOMPARE(strip.Text(), QString("ZX Spectrum 128"));
        QTRY_COMPARE_WITH_TIMEOUT(Shown(strip, "statusText"), QString("ZX Spectrum 128"), 5000);
        QCOMPARE(Shown(strip, "statusNotice"), QString());
    }
};

QTEST_MAIN(StatusStripTest)
#include "status_strip_test.moc"
