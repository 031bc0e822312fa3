// The real window taking quick key presses, a key let go while a menu has the keyboard, and a
// pipe chosen in File > Open. What the Spectrum got is read off the BASIC edit line.
#include "real_program.h"

#include <sys/stat.h>

namespace {

using namespace e2e;

constexpr int width = 256, height = 192;

void Xdotool(const std::string& arguments) {
    system(("xdotool " + arguments).c_str());
}

class KeysAndFilesTest : public RealProgramTest {
  protected:
    KeysAndFilesTest() { firstDisplay = 130; }

    void SetUp() override {
        RealProgramTest::SetUp();
        StartMirelt(width, height);
        std::this_thread::sleep_for(2s); // the ROM clears the screen and waits for keys
        Xdotool("mousemove --window " + window + " 100 100 click 1");
    }

    // The 8 x 8 cells of the picture's bottom line that hold any ink, as their pixels, left
    // to right until the first empty one.
    std::vector<QImage> EditLine(const std::string& name) {
        const QImage shot = Screenshot(name);
        const int top = shot.height() - 25 - 12 - height + 184;
        std::vector<QImage> cells;
        for (int x = 12; x < 12 + width; x += 8) {
            const QImage cell = shot.copy(x, top, 8, 8);
            bool ink = false;
            for (int y = 0; y < 8; ++y)
                for (int i = 0; i < 8; ++i)
                    ink |= QColor(cell.pixel(i, y)) != QColor(192, 192, 192);
            if (!ink) break;
            cells.push_back(cell);
        }
        return cells;
    }

    // Waits for a window of the program other than the main one, named name.
    std::string WaitForOtherWindow(const std::string& name) {
        for (int i = 0; i < 50; ++i) {
            const std::string id = Output("xwininfo -root -tree | awk '/ \"" + name +
                                          "\": \\(\"mirelt\" \"Mirelt\"\\)/ && $1 != \"" + window +
                                          "\" {print $1}' | head -n 1");
            if (!id.empty()) return id.substr(0, id.find_first_of(" \n"));
            std::this_thread::sleep_for(100ms);
        }
        return {};
    }
};

TEST_F(KeysAndFilesTest, QuickPressesArriveAndAKeyLetGoInAMenuDoesNotStayDown) {
    // Each press shorter than a frame, as fast typing gives them.
    for (int i = 0; i < 8; ++i) {
        Xdotool("keydown 1 keyup 1");
        std::this_thread::sleep_for(150ms);
    }
    // 2 held, the File menu opened with the mouse, 2 let go there, the menu left.
    Xdotool("keydown 2");
    std::this_thread::sleep_for(50ms);
    Xdotool("mousemove --window " + window + " 20 8 click 1");
    std::this_thread::sleep_for(400ms);
    Xdotool("keyup 2");
    std::this_thread::sleep_for(200ms);
    Xdotool("key Escape");
    Xdotool("key Escape");
    Xdotool("mousemove --window " + window + " 100 100 click 1");
    std::this_thread::sleep_for(1500ms); // long enough for a stuck key to repeat many times

    const std::vector<QImage> cells = EditLine("keys-quick-and-menu");
    // Eight 1s, the 2 (repeated at most twice while the menu took its time), the cursor.
    ASSERT_GE(cells.size(), 10u);
    EXPECT_LE(cells.size(), 12u) << "the 2 kept repeating after it was let go";
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(cells[i], cells[0]) << "cell " << i << " is no 1: a press was lost";
    EXPECT_NE(cells[8], cells[0]) << "more 1s than presses";
}

TEST_F(KeysAndFilesTest, APipeChosenInFileOpenIsRefusedWithoutWaiting) {
    const std::string pipe = configFolder.filePath("pipe.sna").toStdString();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    Xdotool("key 3");
    Xdotool("mousemove --window " + window + " 20 8 click 1");
    std::this_thread::sleep_for(500ms);
    Xdotool("key o");
    ASSERT_FALSE(WaitForOtherWindow("Open Snapshot or ROM image").empty());
    Xdotool("type --delay 10 '" + pipe + "'");
    Xdotool("key Return");
    // A main thread waiting in open() for a writer would show no message.
    const std::string message = WaitForOtherWindow("Mirelt");
    ASSERT_FALSE(message.empty()) << "no message about the pipe";
    Screenshot("pipe-refused", "root");
    Xdotool("key Return");
    std::this_thread::sleep_for(300ms);
    Xdotool("mousemove --window " + window + " 100 100 click 1");
    Xdotool("key 4");
    std::this_thread::sleep_for(500ms);
    // The machine kept its state and still runs: 3, 4 and the cursor.
    const std::vector<QImage> cells = EditLine("pipe-refused-machine-kept");
    EXPECT_EQ(cells.size(), 3u);
}

} // namespace
