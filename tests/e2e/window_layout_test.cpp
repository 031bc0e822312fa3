// The real window as a new user meets it: the first start's size on screens of several
// sizes, a dragged size kept for the next start, the status strip at 1x with a tape and exact
// timing, and the threads a long run in exact mode keeps. Screenshots are kept in the build
// folder.
#include "real_program.h"

#include <QDir>

namespace {

using namespace e2e;

std::string Geometry(const std::string& window) {
    return Output("xwininfo -id " + window + " | awk '/Width:|Height:/ {printf \"%s \", $2}'");
}

// Two blocks of 10 bytes as the ROM saves them: the tape's state fills the status strip.
void WriteTape(const QString& path) {
    auto block = [](uint8_t flag, std::vector<uint8_t> data) {
        data.insert(data.begin(), flag);
        uint8_t check = 0;
        for (uint8_t byte : data)
            check ^= byte;
        data.push_back(check);
        std::string bytes = {char(data.size() & 0xFF), char(data.size() >> 8)};
        return bytes + std::string(data.begin(), data.end());
    };
    std::vector<uint8_t> header = {3,   'p', 'r', 'o', 'g', ' ',  ' ', ' ', ' ',
                                   ' ', ' ', 10,  0,   0,   0x80, 0,   0x80};
    std::ofstream(path.toStdString(), std::ios::binary)
        << block(0, header) << block(0xFF, std::vector<uint8_t>(10));
}

int PooledThreads(pid_t pid) {
    return std::stoi(Output("cat /proc/" + std::to_string(pid) +
                            "/task/*/comm 2>/dev/null | grep -c 'Thread (pooled)'"));
}

class WindowLayoutTest : public RealProgramTest {
  protected:
    WindowLayoutTest() { firstDisplay = 210; }
};

// With a tape in and exact timing on, the 1x window's strip holds the model, the tape's whole
// state and "Exact timing": the mark sits clear of the text at the right end.
TEST_F(WindowLayoutTest, TheStatusStripAt1xHoldsEveryPartReadably) {
    StoreSettings("ExactHardware=1\nDisplayWidth=256\nDisplayHeight=192\nTapeAutoLoad=0\n");
    const QString tape = configFolder.filePath("two.tap");
    WriteTape(tape);
    StartProgram({std::string(MIRELT_BINARY_DIR) + "/bin/mirelt", tape.toStdString()});
    std::this_thread::sleep_for(2s);
    const QImage shot = Screenshot("status-strip-1x-tape-exact");
    ASSERT_EQ(shot.width(), 320);
    // The runs of columns with dark ink in the strip's text row, split where more than a
    // word's space is blank: the model, the tape's state and the mark.
    std::vector<std::pair<int, int>> runs;
    int blank = 0;
    for (int x = 0; x < shot.width(); ++x) {
        bool ink = false;
        for (int y = shot.height() - 20; y < shot.height() - 4; ++y)
            ink = ink || qGray(shot.pixel(x, y)) < 100;
        if (ink && (runs.empty() || blank >= 7)) runs.push_back({x, x});
        if (ink) runs.back().second = x;
        blank = ink ? 0 : blank + 1;
    }
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_GT(runs[1].second - runs[1].first, 140) << "Tape: block 2 of 2, stopped";
    EXPECT_GT(runs[2].second - runs[2].first, 50) << "Exact timing";
    EXPECT_GT(runs[2].second, shot.width() - 12) << "at the right end";
}

// A size the user drags the window to is the size it opens at next time.
TEST_F(WindowLayoutTest, ADraggedSizeIsKeptForTheNextStart) {
    StoreSettings("DisplayWidth=512\nDisplayHeight=384\n");
    StartProgram();
    // On a loaded machine the first request can come before the window takes sizes: ask again
    // until it has the size.
    for (int tries = 0; tries < 20 && Geometry(window) != "900 640 "; ++tries) {
        system(("xdotool windowsize " + window + " 900 640").c_str());
        std::this_thread::sleep_for(250ms);
    }
    std::this_thread::sleep_for(1500ms); // the size settles, then it is stored
    EXPECT_EQ(Geometry(window), "900 640 ");
    Stop(mirelt);
    mirelt = -1;
    StartProgram();
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(Geometry(window), "900 640 ");
    Screenshot("dragged-size-kept");
}

// A long run in exact mode, full screen: Qt's drawing pool keeps to its two threads whatever
// the number of cores.
TEST_F(WindowLayoutTest, ALongRunInExactModeKeepsItsThreadsBounded) {
    StoreSettings("ExactHardware=1\nDisplayWidth=768\nDisplayHeight=576\n");
    StartProgram();
    Type({"F11"});
    int most = 0;
    for (int second = 0; second < 8; ++second) {
        std::this_thread::sleep_for(1s);
        most = std::max(most, PooledThreads(mirelt));
    }
    EXPECT_LE(most, 2);
    EXPECT_GE(most, 1) << "the frames are drawn on the pool";
}

// The first start on screens of several sizes: the largest whole size whose window fits four
// fifths of the screen (without a window manager the window has no frame).
class FirstStartTest : public RealProgramTest, public ::testing::WithParamInterface<int> {
  protected:
    struct Screen {
        const char* size;
        const char* window; // width and height of the window, menu bar and strip included
    };
    static constexpr Screen screens[] = {
        {"640x480x24", "280 "},
        {"1024x768x24", "536 "},
        {"1280x1024x24", "792 "},
        {"2560x1440x24", "1320 "},
    };
    FirstStartTest() {
        firstDisplay = 220;
        screenSize = screens[GetParam()].size;
    }
};

TEST_P(FirstStartTest, TheLargestWholeSizeThatFitsFourFifths) {
    StartProgram(); // the settings hold no size
    std::this_thread::sleep_for(1s);
    const Screen& screen = screens[GetParam()];
    EXPECT_EQ(Geometry(window).rfind(screen.window, 0), 0u)
        << "on " << screen.size << ": " << Geometry(window);
    Screenshot(std::string("first-start-") + screen.size);
}

INSTANTIATE_TEST_SUITE_P(Screens, FirstStartTest, ::testing::Range(0, 4));

} // namespace
