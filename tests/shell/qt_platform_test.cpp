// The Qt platform's wait between frames: the window's events are handled while a frame waits,
// however long the frame lasts.
#include "shell_test_support.h"
#include "spectrum/frame_loop.h"

#include "processor/execute.h"
#include "spectrum/frame.h"
#include "spectrum/pacing.h"

#include <QTimer>
#include <QtTest>

class QtPlatformTest : public QObject {
    Q_OBJECT
    TemporarySettings settings;
    QtPlatform platform;

  private slots:
    void init() {
        currentPlatform = &platform;
        soundOpen = false;
        unpacedRequests = 0;
        machineStopRequested = false;
    }
    void cleanup() { interruptDelay = 20; }

    // At the slowest speed a frame lasts a second: a menu's events, posted early in it, are
    // handled before the frame ends, and the frame still ends when it is due.
    void EventsAreHandledWhileAFrameWaits() {
        interruptDelay = 1000;
        RestartPacing();
        PaceFrame(); // starts the schedule: the next frame ends a second from now
        const int64_t due = nextFrameTime;
        int64_t handledAt = 0;
        QTimer::singleShot(10, [&] { handledAt = platform.Microseconds(); });
        PaceFrame();
        QVERIFY2(handledAt != 0, "the event waited for the frame's end");
        QVERIFY(handledAt < due);
        QVERIFY(platform.Microseconds() >= due);
    }

    // The window closing while a frame waits ends the wait at once.
    void ClosingTheWindowEndsTheWait() {
        interruptDelay = 1000;
        RestartPacing();
        PaceFrame();
        const int64_t due = nextFrameTime;
        QTimer::singleShot(10, [] { machineStopRequested = true; });
        PaceFrame();
        QVERIFY(platform.Microseconds() < due);
        machineStopRequested = false;
    }
};

QTEST_MAIN(QtPlatformTest)
#include "qt_platform_test.moc"
