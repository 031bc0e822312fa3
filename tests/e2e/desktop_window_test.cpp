// The real window on a large screen: the first start's size, dragged to another size, full
// screen with F11 and back with Escape. Screenshots are kept in the build folder.
#include "real_program.h"

namespace {

using namespace e2e;

const QColor white(192, 192, 192);

// The columns of the screenshot's middle row that show white: the border and the paper
// after the ROM's start.
std::pair<int, int> WhiteSpan(const QImage& shot) {
    int first = -1, last = -1;
    for (int x = 0; x < shot.width(); ++x)
        if (QColor(shot.pixel(x, shot.height() / 2)) == white) {
            if (first < 0) first = x;
            last = x;
        }
    return {first, last};
}

std::string Geometry(const std::string& window) {
    return Output("xwininfo -id " + window + " | awk '/Width:|Height:/ {printf \"%s \", $2}'");
}

class DesktopWindowTest : public RealProgramTest {
  protected:
    DesktopWindowTest() {
        firstDisplay = 200;
        screenSize = "1920x1080x24";
    }
};

TEST_F(DesktopWindowTest, FirstStartResizeAndFullScreen) {
    StartProgram();
    // 1920 x 1080 with no panel or frame: 4x fits four fifths of it, the 3x layout drawn
    // larger.
    std::this_thread::sleep_for(2s); // the ROM clears the screen to white
    const QImage first = Screenshot("desktop-first-start");
    EXPECT_EQ(first.width(), 1024 + 32);
    EXPECT_EQ(WhiteSpan(first), std::make_pair(0, 1024 + 32 - 1));

    // Dragged wider than the scene's proportions: black bars left and right of the border.
    system(("xdotool windowsize " + window + " 1000 500").c_str());
    std::this_thread::sleep_for(500ms);
    const QImage resized = Screenshot("desktop-resized");
    ASSERT_EQ(resized.size(), QSize(1000, 500));
    EXPECT_EQ(QColor(resized.pixel(20, 250)), QColor(Qt::black));
    EXPECT_EQ(QColor(resized.pixel(980, 250)), QColor(Qt::black));
    const auto [left, right] = WhiteSpan(resized);
    EXPECT_NEAR(left + right, 1000, 4); // centred
    EXPECT_GT(right - left, 500);

    Type({"F11"});
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(Geometry(window), "1920 1080 ");
    const QImage full = Screenshot("desktop-full-screen", "root");
    EXPECT_EQ(QColor(full.pixel(10, 10)), QColor(Qt::black));
    const auto [fullLeft, fullRight] = WhiteSpan(full);
    EXPECT_NEAR(fullLeft + fullRight, 1920, 4);
    // 1080 high: the 3x scene, 792 x 604, 1.79 times as large.
    EXPECT_NEAR(fullRight - fullLeft + 1, 1416, 3);

    Type({"Escape"});
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(Geometry(window), "1000 500 ");
}

} // namespace

namespace {
// PC punctuation the mapping tables leave out types its character: "/" on a US layout is
// SYMBOL SHIFT + V, so BORDER 4/2 makes the border red.
TEST_F(DesktopWindowTest, PunctuationTypesTheCharacterOnItsCap) {
    StoreSettings("DisplayWidth=256\nDisplayHeight=192\n");
    StartProgram();
    std::this_thread::sleep_for(3s); // the boot, with room for a loaded machine
    // The free ROM's editor takes keywords spelt out.
    Type({"b", "o", "r", "d", "e", "r", "space", "4", "slash", "2", "Return"});
    bool red = false;
    for (int i = 0; i < 50 && !red; ++i) {
        std::this_thread::sleep_for(100ms);
        const QImage shot = Screenshot("desktop-punctuation");
        red = QColor(shot.pixel(5, shot.height() - 30)) == QColor(192, 0, 0);
    }
    EXPECT_TRUE(red);
    // The line typed with a quote and a comma: PRINT "A","B" prints both.
    Type({"p", "r", "i", "n", "t", "space", "quotedbl", "a", "quotedbl", "comma", "quotedbl", "b",
          "quotedbl", "Return"});
    std::this_thread::sleep_for(300ms);
    Screenshot("desktop-punctuation-print");
}
} // namespace

namespace {
// The Kempston joystick from the keypad: with keypad 4 (left) held, IN 31 reads 2, and
// BORDER IN 31 makes the border red.
TEST_F(DesktopWindowTest, KeypadDrivesTheKempstonJoystick) {
    StoreSettings("DisplayWidth=256\nDisplayHeight=192\nJoystick=1\n");
    StartProgram();
    std::this_thread::sleep_for(2s);
    Type({"b", "o", "r", "d", "e", "r", "space", "i", "n", "space", "3", "1"});
    system("xdotool keydown KP_Left");
    std::this_thread::sleep_for(100ms);
    Type({"Return"});
    bool red = false;
    for (int i = 0; i < 20 && !red; ++i) {
        std::this_thread::sleep_for(100ms);
        const QImage shot = Screenshot("desktop-kempston");
        red = QColor(shot.pixel(5, shot.height() - 30)) == QColor(192, 0, 0);
    }
    system("xdotool keyup KP_Left");
    EXPECT_TRUE(red);
}
} // namespace
