// The window at other sizes than the Display Options ones: the scene fitted with its
// proportions, full screen and its keys, smooth or sharp scaling, the first start's size.
#include "shell_test_support.h"

#include "machine/display.h"
#include "shell/display_widget.h"
#include "shell/main_window.h"
#include "shell/picture_fit.h"

#include <QMenuBar>
#include <QtTest>

#include <array>
#include <set>

class WindowScalingTest : public QObject {
    Q_OBJECT
    TemporarySettings settings;
    ScriptedPrompts prompts;
    RecordedWavePlatform platform;

    // A chequer of blue and bright red pixels over the whole picture.
    static void BlitChequer(QtPlatform& platform) {
        static std::array<uint8_t, 256 * 192> pixels{};
        static std::array<uint32_t, 16> palette{};
        palette[1] = 0xC00000;
        palette[2] = 0x0000FF;
        for (int i = 0; i < 256 * 192; ++i)
            pixels[size_t(i)] = uint8_t(1 + ((i + i / 256) & 1));
        platform.BlitPicture(pixels.data(), 256, 192, palette.data(), 0, 0, 256, 192, 1, 1);
    }

    // The window resized so its client area (status strip included) is the given size.
    static void ResizeClient(MainWindow& window, QSize client) {
        window.resize(window.size() - window.centralWidget()->size() + client);
        QCoreApplication::processEvents();
        QCOMPARE(window.centralWidget()->size(), client);
    }

  private slots:
    void init() { currentPlatform = &platform; }

    void FitKeepsTheSceneProportions_data() {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QRect>("fitted");
        QTest::addColumn<QRect>("picture");
        // The 1x scene is 280 x 220 with the picture at 12, 16.
        QTest::newRow("exact") << QSize(280, 220) << QRect(0, 0, 280, 220)
                               << QRect(12, 16, 256, 192);
        QTest::newRow("twice") << QSize(560, 440) << QRect(0, 0, 560, 440)
                               << QRect(24, 32, 512, 384);
        QTest::newRow("wide: bars left and right")
            << QSize(1920, 1080) << QRect(272, 0, 1375, 1080) << QRect(331, 79, 1257, 942);
        QTest::newRow("tall: bars above and below")
            << QSize(560, 1000) << QRect(0, 280, 560, 440) << QRect(24, 312, 512, 384);
        QTest::newRow("smaller") << QSize(140, 200) << QRect(0, 45, 140, 110)
                                 << QRect(6, 53, 128, 96);
        QTest::newRow("empty area") << QSize(0, 0) << QRect() << QRect();
    }
    void FitKeepsTheSceneProportions() {
        QFETCH(QSize, area);
        QFETCH(QRect, fitted);
        QFETCH(QRect, picture);
        const QSize scene(280, 220);
        QCOMPARE(FitScene(area, scene), fitted);
        if (!fitted.isNull()) QCOMPARE(MapIntoFit(QRect(12, 16, 256, 192), scene, fitted), picture);
    }

    // On any screen the first start takes the largest whole size whose window fits four
    // fifths of it; beyond 3x the 3x layout is drawn larger, the picture still a whole size.
    void FirstStartSuitsTheScreen_data() {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<int>("scale");
        QTest::newRow("1280 x 1024") << QSize(1280, 1024) << 3;
        QTest::newRow("ordinary laptop") << QSize(1366, 740) << 2;
        QTest::newRow("1024 x 768") << QSize(1024, 740) << 2;
        QTest::newRow("800 x 600") << QSize(800, 570) << 1;
        QTest::newRow("full HD") << QSize(1920, 1050) << 3;
        QTest::newRow("wide but low") << QSize(2560, 700) << 2;
        QTest::newRow("1440 high") << QSize(2560, 1400) << 5;
        QTest::newRow("4K at 1x") << QSize(3840, 2100) << 7;
        QTest::newRow("HiDPI laptop, logical pixels") << QSize(1280, 770) << 2;
        QTest::newRow("too small for 1x") << QSize(300, 200) << 1;
    }
    void FirstStartSuitsTheScreen() {
        QFETCH(QSize, available);
        QFETCH(int, scale);
        // Menu bar, status strip and a frame round the scene of the 256 x 192 picture.
        QCOMPARE(FirstStartScale(available, QSize(256, 192), QSize(24, 28), QSize(2, 30 + 25 + 24)),
                 scale);
    }

    void SceneAtAWholeSize() {
        const struct {
            int scale;
            QSize picture, extra;
            QPoint origin; // of the picture on the border
            QSize scene;
        } cases[] = {
            {1, {256, 192}, {24, 28}, {12, 16}, {280, 220}},
            {2, {256, 192}, {24, 28}, {12, 16}, {536, 412}},
            {3, {256, 192}, {24, 28}, {12, 16}, {792, 604}},
            {4, {256, 192}, {24, 28}, {12, 16}, {1056, 805}},
            {6, {256, 192}, {24, 28}, {12, 16}, {1584, 1208}},
            {1, {320, 240}, {0, 2}, {0, 2}, {320, 242}},
            {4, {320, 240}, {0, 2}, {0, 2}, {1280, 963}},
        };
        for (const auto& c : cases) {
            const QSize scene = SceneAtScale(c.scale, c.picture, c.extra);
            QCOMPARE(scene, c.scene);
            // The picture within it, as the window fits the layout into it, is the whole size.
            const int layoutScale = std::min(c.scale, 3);
            const QSize layout = SceneAtScale(layoutScale, c.picture, c.extra);
            const QRect picture = MapIntoFit(QRect(c.origin, c.picture * layoutScale), layout,
                                             FitScene(scene, layout));
            QCOMPARE(picture.size(), c.picture * c.scale);
        }
    }

    // Dragged larger, the scene scales with black bars where the proportions leave room; a
    // Display Options size sets the exact size again.
    void ResizedWindowScalesTheScene() {
        MainWindow window;
        platform.AttachWindow(&window);
        window.show();
        platform.SetBackgroundColour(0x00C0C0); // yellow
        BlitChequer(platform);

        ResizeClient(window, QSize(560, 440 + 25));
        QCOMPARE(window.Display().geometry(), QRect(24, 32, 512, 384));
        QImage shot = window.centralWidget()->grab().toImage();
        QCOMPARE(QColor(shot.pixel(10, 10)), QColor(192, 192, 0));
        // Sharp scaling by two: each Spectrum pixel is a 2 x 2 block.
        QCOMPARE(QColor(shot.pixel(24, 32)), QColor(0, 0, 192));
        QCOMPARE(QColor(shot.pixel(25, 33)), QColor(0, 0, 192));
        QCOMPARE(QColor(shot.pixel(26, 32)), QColor(255, 0, 0));
        // The status strip stays at the bottom, the whole width.
        auto* strip = window.centralWidget()->findChild<QWidget*>("statusStrip");
        QCOMPARE(strip->geometry(), QRect(0, 440, 560, 25));

        ResizeClient(window, QSize(900, 440 + 25));
        QCOMPARE(window.Display().geometry(), QRect(194, 32, 512, 384));
        shot = window.centralWidget()->grab().toImage();
        QCOMPARE(QColor(shot.pixel(100, 200)), QColor(Qt::black));
        QCOMPARE(QColor(shot.pixel(180, 200)), QColor(192, 192, 0));

        SetDisplaySize(768, 576);
        QCoreApplication::processEvents();
        QCOMPARE(window.centralWidget()->size(), QSize(768 + 24, 576 + 28 + 25));
        QCOMPARE(window.Display().geometry(), QRect(12, 16, 768, 576));
    }

    // Smooth scaling blends neighbouring pixels; sharp scaling shows only the picture's own
    // colours.
    void SmoothOrSharpScaling() {
        MainWindow window;
        platform.AttachWindow(&window);
        window.show();
        BlitChequer(platform);
        ResizeClient(window, QSize(700, 550 + 25)); // 2.5 times
        const QRect picture = window.Display().geometry();
        for (const bool smooth : {false, true}) {
            window.SetSmoothScaling(smooth);
            const QImage shot = window.Display().grab().toImage();
            std::set<QRgb> colours;
            for (int y = 0; y < picture.height(); y += 7)
                for (int x = 0; x < picture.width(); x += 3)
                    colours.insert(shot.pixel(x, y) & 0xFFFFFF);
            if (smooth)
                QVERIFY(colours.size() > 2);
            else
                QCOMPARE(colours, (std::set<QRgb>{0x0000C0, 0xFF0000}));
        }
    }

    // F11 and Alt+Enter go full screen and back; Escape leaves it, and outside full screen
    // it stays a Spectrum key.
    void FullScreenKeys() {
        MainWindow window;
        platform.AttachWindow(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget* focus = window.centralWidget();
        BlitChequer(platform);
        const QSize normal = window.size();

        QTest::keyClick(focus, Qt::Key_F11);
        QVERIFY(window.FullScreen());
        QVERIFY(window.isFullScreen());
        QVERIFY(!window.menuBar()->isVisible());
        QVERIFY(!window.centralWidget()->findChild<QWidget*>("statusStrip")->isVisible());
        QCoreApplication::processEvents();
        const QSize screen = window.screen()->geometry().size();
        QCOMPARE(window.centralWidget()->size(), screen);
        const QRect fitted = FitScene(screen, QSize(280, 220));
        QCOMPARE(window.Display().geometry(),
                 MapIntoFit(QRect(12, 16, 256, 192), QSize(280, 220), fitted));

        QTest::keyClick(focus, Qt::Key_Escape);
        QVERIFY(!window.FullScreen());
        QVERIFY(window.menuBar()->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(window.size(), normal);
        QCOMPARE(window.Display().geometry(), QRect(12, 16, 256, 192));

        QTest::keyClick(focus, Qt::Key_Return, Qt::AltModifier);
        QVERIFY(window.FullScreen());
        QTest::keyClick(focus, Qt::Key_F11);
        QVERIFY(!window.FullScreen());
        QTest::keyClick(focus, Qt::Key_Escape);
        QVERIFY(!window.FullScreen());
    }
};

QTEST_MAIN(WindowScalingTest)
#include "window_scaling_test.moc"
