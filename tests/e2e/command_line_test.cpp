// The real program started from a shell: --help and --version without any display, a file
// named on the command line opened at start, a bad one reported while the machine starts.
#include "real_program.h"

namespace {

using namespace e2e;

struct Finished {
    int status;
    std::string output;
};

// Runs the program to its end with no display at all (or the display given, which no server
// answers); output holds stdout and stderr.
Finished RunWithoutDisplay(const std::string& arguments, const std::string& display = {}) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= " +
                                (display.empty() ? "" : "DISPLAY=" + display + " ") +
                                std::string(MIRELT_BINARY_DIR) + "/bin/mirelt " + arguments +
                                " 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int status = pipe ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// A 48K SNA snapshot with the given border, interrupts off, looping on JR -2 at 0x9000 (its
// program counter, on the stack at 0x8000), so nothing changes the border once it runs.
void WriteSnapshot(const QString& path, int border) {
    std::string file(49179, '\0');
    file[24] = char(0x80); // SP = 0x8000
    file[25] = 1;
    file[26] = char(border);
    file[27 + 0x4000] = 0x00;
    file[27 + 0x4001] = char(0x90);
    file[27 + 0x5000] = 0x18;
    file[27 + 0x5001] = char(0xFE);
    std::ofstream(path.toStdString(), std::ios::binary) << file;
}

TEST(CommandLineTest, HelpVersionAndRefusalNeedNoDisplay) {
    const Finished help = RunWithoutDisplay("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.rfind("Usage: mirelt [FILE]\n", 0), 0u) << help.output;
    EXPECT_NE(help.output.find("--version"), std::string::npos);
    // Asked for with Qt's own options and a file around it, help still answers alone.
    EXPECT_EQ(RunWithoutDisplay("-platform xcb game.sna -h").output, help.output);

    const Finished version = RunWithoutDisplay("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "Mirelt 1.20.0579\n");

    for (const std::string arguments : {"--fast", "one.sna two.sna", "--trace"}) {
        const Finished refused = RunWithoutDisplay(arguments);
        EXPECT_EQ(refused.status, 2) << arguments;
        EXPECT_EQ(refused.output.rfind("mirelt: ", 0), 0u) << refused.output;
        EXPECT_NE(refused.output.find("Try 'mirelt --help'."), std::string::npos);
    }
}

// No display, or one nobody answers: one line says so and what to use instead, and the
// program ends with status 1 (not Qt's abort and its core dump).
TEST(CommandLineTest, WithoutADisplayOneLineSaysSo) {
    const struct {
        std::string display, why;
    } cases[] = {
        {"", "(DISPLAY is not set)"},
        {":4093", "(the display :4093 cannot be reached)"},
    };
    for (const auto& c : cases) {
        const Finished run = RunWithoutDisplay("", c.display);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_EQ(run.output, "mirelt: no display was found " + c.why +
                                  ". Run it on a desktop, or without one under Xvfb: "
                                  "xvfb-run mirelt\n");
    }
}

class StartFileTest : public RealProgramTest {
  protected:
    StartFileTest() { firstDisplay = 190; }
};

TEST_F(StartFileTest, FileNamedAtStartOpens) {
    // "--" lets a file name start with a dash.
    const QString path = configFolder.filePath("-game.sna");
    WriteSnapshot(path, 2);
    StartProgram({std::string(MIRELT_BINARY_DIR) + "/bin/mirelt", "--", path.toStdString()});
    EXPECT_FALSE(WaitForWindow("Mirelt - -game.sna").empty());
    EXPECT_TRUE(WaitUntil(
        [&] {
            const QImage shot = Screenshot("start-file");
            return QColor(shot.pixel(5, shot.height() - 30)) == QColor(192, 0, 0); // border 2
        },
        10s));
}

TEST_F(StartFileTest, BadFileIsReportedAndTheMachineStarts) {
    const std::string missing = configFolder.filePath("missing.z80").toStdString();
    StartProgram({std::string(MIRELT_BINARY_DIR) + "/bin/mirelt", missing});
    // The loader's message box stands beside the main window, both captioned "Mirelt".
    ASSERT_TRUE(WaitUntil(
        [] {
            const std::string windows =
                Output("xwininfo -root -tree | grep -c ' \"Mirelt\": (\"mirelt\"'");
            return std::atoi(windows.c_str()) >= 2;
        },
        20s))
        << "no message box appeared";
    Screenshot("start-file-missing", "root");
    system("xdotool key Return");
    // The machine then boots the free ROM: white paper fills the picture.
    EXPECT_TRUE(WaitUntil(
        [&] {
            const QImage shot = Screenshot("start-file-missing-booted");
            return QColor(shot.pixel(12 + 100, shot.height() - 37 - 100)) == QColor(192, 192, 192);
        },
        20s));
    EXPECT_EQ(FindWindow("Mirelt - missing.z80"), "");
}

} // namespace
