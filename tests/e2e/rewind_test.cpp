// The real program rewinding: a frame counter of the tests' own, drawn on screen as sixteen
// squares, is rewound by holding F4 in the window and let go. The count shown goes down at
// real speed, runs on from where it was shown, and held long enough stops at the snapshot it
// started from; the process's memory stays put meanwhile. The screenshots are kept in the
// build folder.
#include "real_program.h"

#include <QColor>

#include <fstream>
#include <iterator>
#include <optional>

namespace {

using namespace e2e;

// A 48K SNA of the frame counter at 0x8000, its program counter on the stack at 0x7FF0; all
// attributes black, so that only the counter's band shows.
void WriteCounterSnapshot(const std::string& path) {
    std::ifstream in(std::string(MIRELT_BINARY_DIR) + "/programs/frame_counter.bin",
                     std::ios::binary);
    const std::string program{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(program.empty());
    std::string file(27 + 49152, '\0');
    file[23] = char(0xF0); // SP = 0x7FF0
    file[24] = char(0x7F);
    file[25] = 1; // IM 1
    auto at = [&file](uint16_t address) -> char& { return file[27 + address - 0x4000]; };
    for (size_t i = 0; i < program.size(); ++i)
        at(uint16_t(0x8000 + i)) = program[i];
    at(0x7FF1) = char(0x80);
    std::ofstream(path, std::ios::binary) << file;
}

bool IsRed(QRgb pixel) {
    return QColor(pixel) == QColor(192, 0, 0);
}
bool IsWhite(QRgb pixel) {
    return QColor(pixel) == QColor(192, 192, 192);
}

// The count the band shows: sixteen squares 16 pixels wide, the highest bit at the left, red
// for a one; nothing when the band is not in the picture.
std::optional<int> ShownCount(const QImage& shot) {
    for (int y = 0; y + 64 <= shot.height(); ++y)
        for (int x = 0; x + 256 <= shot.width(); ++x) {
            if (!IsRed(shot.pixel(x, y)) && !IsWhite(shot.pixel(x, y))) continue;
            // The band's top left: 64 rows of squares below it.
            int count = 0;
            for (int bit = 0; bit < 16; ++bit) {
                const QRgb pixel = shot.pixel(x + 16 * bit + 8, y + 32);
                if (!IsRed(pixel) && !IsWhite(pixel)) return std::nullopt;
                count = count * 2 + (IsRed(pixel) ? 1 : 0);
            }
            return count;
        }
    return std::nullopt;
}

long ResidentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

class RewindTest : public RealProgramTest {
  protected:
    RewindTest() { firstDisplay = 260; }

    int Count(const std::string& name) {
        const std::optional<int> count = ShownCount(Screenshot(name));
        EXPECT_TRUE(count) << name << ": no counter in the picture";
        return count.value_or(-1);
    }

    // What is shown while F4 is held for `seconds`, screenshot after screenshot, with the time
    // each was taken: the count, or nothing where the band is not drawn.
    std::vector<std::pair<double, std::optional<int>>> HoldRewind(double seconds,
                                                                  const std::string& name) {
        system(("xdotool mousemove --window " + window + " 100 100 windowfocus " + window).c_str());
        system("xdotool keydown F4");
        std::vector<std::pair<double, std::optional<int>>> shown;
        const auto start = std::chrono::steady_clock::now();
        for (int shot = 0;; ++shot) {
            const double at =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (at > seconds) break;
            shown.emplace_back(at, ShownCount(Screenshot(name + "-" + std::to_string(shot))));
        }
        system("xdotool keyup F4");
        return shown;
    }
};

TEST_F(RewindTest, HoldingTheKeyRunsTheCounterBackAndLettingGoRunsItOn) {
    const std::string path = configFolder.filePath("counter.sna").toStdString();
    WriteCounterSnapshot(path);
    StoreSettings("DisplayWidth=256\nDisplayHeight=192\nRewind=1\n");
    StartProgram({std::string(MIRELT_BINARY_DIR) + "/bin/mirelt", path});
    ASSERT_FALSE(WaitForWindow("Mirelt - counter.sna").empty());
    ASSERT_TRUE(WaitUntil([&] { return Count("rewind-start") > 100; }, 20s));
    const long memoryBefore = ResidentKilobytes(mirelt);
    std::this_thread::sleep_for(3s);
    const int before = Count("rewind-before");

    const auto back = HoldRewind(1.5, "rewind-held");
    ASSERT_GE(back.size(), 10u);
    ASSERT_TRUE(back[0].second);
    // Shots some 75 ms apart, each a frame or so after the key took hold: each shows an earlier
    // frame, by no more than the frames of real time between them (and a few of latency).
    EXPECT_LE(*back[0].second, before + 10);
    for (size_t i = 1; i < back.size(); ++i) {
        ASSERT_TRUE(back[i].second) << "shot " << i << ": no counter in the picture";
        const int step = *back[i - 1].second - *back[i].second;
        EXPECT_GT(step, 0) << "shot " << i;
        EXPECT_LE(step, (back[i].first - back[i - 1].first) * 50 + 5) << "shot " << i;
    }
    // At real speed: 50 frames a second back.
    const double seconds = back.back().first - back.front().first;
    const double perSecond = (*back.front().second - *back.back().second) / seconds;
    EXPECT_GT(perSecond, 35);
    EXPECT_LT(perSecond, 65);

    // Let go, the count runs on from the frame shown, not from where it was.
    const int shownLast = *back.back().second;
    std::this_thread::sleep_for(500ms);
    const int resumed = Count("rewind-resumed");
    EXPECT_GT(resumed, shownLast);
    EXPECT_LT(resumed, shownLast + 75);
    EXPECT_LT(resumed, before);

    // Held past the start of the history, it stops at the snapshot: the frame after the load,
    // before the counter drew its band, and stays there.
    const auto toStart = HoldRewind(double(resumed) / 50 + 2, "rewind-to-start");
    ASSERT_GE(toStart.size(), 2u);
    EXPECT_LE(toStart.back().second.value_or(0), 1);
    EXPECT_EQ(toStart.back().second, toStart.end()[-2].second);
    std::this_thread::sleep_for(500ms);
    EXPECT_GT(Count("rewind-after-start"), 1) << "and runs on from there";

    // A few seconds of history at most a few megabytes: far from growing by what a frame holds.
    const long memoryAfter = ResidentKilobytes(mirelt);
    ASSERT_GT(memoryBefore, 0);
    EXPECT_LT(memoryAfter - memoryBefore, 32 * 1024) << memoryBefore << " KB before";
}

} // namespace
