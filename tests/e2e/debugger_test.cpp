// The debugger in the real program: the break key brings its window up with the machine
// stopped, Step Into moves it on, a register typed in changes what the program does once it
// continues (the border it draws), a click in the disassembly sets a breakpoint the machine
// stops at; and the trace of the whole run, with labels, from the command line.
#include "real_program.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace e2e;

// A 48K SNA snapshot that runs OUT (0xFE),A; JR 0x9000 at 0x9000 with A = 1 (a blue border)
// and interrupts off.
void WriteBorderLoop(const std::string& path) {
    std::string file(49179, '\0');
    file[22] = 1;    // A
    file[23] = 0x00; // SP = 0x8000, where the program counter waits
    file[24] = char(0x80);
    file[25] = 1; // IM 1
    file[26] = 1; // border
    auto poke = [&](int address, std::vector<int> bytes) {
        for (int byte : bytes)
            file[size_t(27 + address++ - 0x4000)] = char(byte);
    };
    poke(0x8000, {0x00, 0x90});
    poke(0x9000, {0xD3, 0xFE, 0x18, 0xFC});
    std::ofstream(path, std::ios::binary) << file;
}

class DebuggerTest : public RealProgramTest {
  protected:
    DebuggerTest() {
        firstDisplay = 260;
        screenSize = "2400x1100x24"; // the two windows side by side
    }

    // The colour of the border at the main window's lower left.
    QRgb Border(const std::string& shot) {
        const QImage picture = Screenshot(shot);
        return picture.pixel(6, picture.height() - 45);
    }
    void Keys(const std::string& of, const std::string& keys) {
        system(("xdotool windowfocus " + of + " key --delay 150 " + keys).c_str());
        std::this_thread::sleep_for(500ms);
    }
};

TEST_F(DebuggerTest, BreakStepEditAndContinue) {
    const std::string snapshot = configFolder.filePath("border.sna").toStdString();
    WriteBorderLoop(snapshot);
    StartProgram({std::string(MIRELT_BINARY_DIR) + "/bin/mirelt", snapshot});
    ASSERT_TRUE(WaitUntil([&] { return Border("debugger-before") == qRgb(0, 0, 192); }, 10s));

    Type({"F5"});
    const std::string debugger = WaitForWindow("Mirelt Debugger[^\"]*");
    ASSERT_FALSE(debugger.empty()) << "the break key brought no debugger window";
    system(("xdotool windowmove " + debugger + " 1100 0").c_str());
    std::this_thread::sleep_for(500ms);
    Keys(debugger, "F11 F11");
    // A = 2 into AF, typed over the field (its place in the window's layout).
    system(("xdotool mousemove --window " + debugger + " 438 48 click --repeat 3 1").c_str());
    Keys(debugger, "0 2 0 0 Return");
    const QImage stopped = Screenshot("debugger-stopped", debugger);
    EXPECT_EQ(Border("debugger-stopped-main"), qRgb(0, 0, 192)) << "stopped, nothing changed";

    Keys(debugger, "F5");
    EXPECT_TRUE(WaitUntil([&] { return Border("debugger-continued") == qRgb(192, 0, 0); }, 10s))
        << "the program runs on with A = 2: a red border";
    Screenshot("debugger-running", debugger);
    EXPECT_FALSE(stopped.isNull());

    // Stopped again, the disassembly sent to the JR (its address typed in the field above it)
    // and a click in the first column of its line there sets a breakpoint, where the machine
    // stops once it goes on.
    Keys(debugger, "F5");
    ASSERT_FALSE(WaitForWindow("Mirelt Debugger - Stopped: Break").empty());
    system(("xdotool mousemove --window " + debugger + " 190 39 click 1").c_str());
    Keys(debugger, "0 x 9 0 0 2 Return");
    system(("xdotool mousemove --window " + debugger + " 10 84 click 1").c_str());
    std::this_thread::sleep_for(500ms);
    Keys(debugger, "F5");
    EXPECT_FALSE(
        WaitForWindow("Mirelt Debugger - Stopped: Breakpoint 1 [(]execute 0x9002[)]").empty());
    Screenshot("debugger-breakpoint", debugger);
}

TEST_F(DebuggerTest, TraceOfTheWholeRunWithLabels) {
    const std::string snapshot = configFolder.filePath("border.sna").toStdString();
    const std::string labels = configFolder.filePath("border.sym").toStdString();
    const std::string trace = configFolder.filePath("border.trace").toStdString();
    WriteBorderLoop(snapshot);
    std::ofstream(labels) << "loop EQU 09000H\n";
    StartProgram({std::string(MIRELT_BINARY_DIR) + "/bin/mirelt", "--trace", trace, "--labels",
                  labels, snapshot});
    std::this_thread::sleep_for(1s);
    Keys(window, "ctrl+q");
    ASSERT_TRUE(WaitUntil([&] { return waitpid(mirelt, nullptr, WNOHANG) == mirelt; }, 10s));
    mirelt = -1;

    std::ifstream file(trace);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    ASSERT_GT(lines.size(), 10000u) << "a second of the loop, and the start before it";
    const std::string& last = lines.back();
    EXPECT_TRUE(last.find("\t9000\tD3 FE\tOUT (0xFE),A\tAF=01") != std::string::npos ||
                last.find("\t9002\t18 FC\tJR loop\tAF=01") != std::string::npos)
        << last;
}

} // namespace
