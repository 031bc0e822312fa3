// ZX-State snapshots in the real program: saved through File > Save As and opened again, and
// a file built by hand opened from the command line.
#include "real_program.h"
#include "snapshots/szx_file_builder.h"

namespace {

using namespace e2e;
using namespace szx_test;

constexpr int width = 256, height = 192;

void Xdotool(const std::string& arguments) {
    system(("xdotool " + arguments).c_str());
}

class SzxSnapshotTest : public RealProgramTest {
  protected:
    SzxSnapshotTest() { firstDisplay = 260; }

    // The 8 x 8 cells of the picture's bottom line that hold any ink, left to right until the
    // first empty one: what has been typed on the BASIC edit line.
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

    // File > (item key), then the file dialog answered with path.
    void ChooseInFileMenu(const std::string& key, const std::string& dialog,
                          const std::string& path) {
        Xdotool("mousemove --window " + window + " 20 8 click 1");
        std::this_thread::sleep_for(500ms);
        Xdotool("key " + key);
        ASSERT_FALSE(WaitForOtherWindow(dialog).empty()) << dialog;
        Xdotool("type --delay 10 '" + path + "'");
        Xdotool("key Return");
        std::this_thread::sleep_for(1s);
        Xdotool("mousemove --window " + window + " 100 100 click 1");
    }
};

TEST_F(SzxSnapshotTest, SaveAsWritesOneThatOpensAsTheMachineWas) {
    StartMirelt(width, height);
    std::this_thread::sleep_for(2s); // the ROM clears the screen and waits for keys
    Xdotool("mousemove --window " + window + " 100 100 click 1");
    Type({"1", "2", "3"});
    const std::vector<QImage> typed = EditLine("szx-typed");
    ASSERT_EQ(typed.size(), 4u); // 1 2 3 and the cursor

    const std::string path = configFolder.filePath("state.szx").toStdString();
    ChooseInFileMenu("s", "Save As", path);
    std::ifstream saved(path, std::ios::binary);
    std::string magic(4, '\0');
    saved.read(magic.data(), 4);
    EXPECT_EQ(magic, "ZXST");

    Type({"4", "5"});
    EXPECT_EQ(EditLine("szx-typed-on").size(), 6u);
    ChooseInFileMenu("o", "Open Snapshot or ROM image", path);
    EXPECT_FALSE(WaitForWindow("Mirelt - state.szx").empty());
    // The edit line as it was saved; the cursor may be in its other flash phase.
    const std::vector<QImage> loaded = EditLine("szx-loaded");
    ASSERT_EQ(loaded.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(loaded[i], typed[i]) << "cell " << i;
    // And the machine runs on from there.
    Type({"6"});
    const std::vector<QImage> after = EditLine("szx-loaded-typed");
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(after[2], typed[2]);
    EXPECT_NE(after[3], typed[2]);
}

// A 48K with a blue border and green paper, looping on JR -2 at 0x9000 with interrupts off.
TEST_F(SzxSnapshotTest, HandBuiltFileNamedOnTheCommandLineOpens) {
    Bytes processor(37, 0);
    processor[20] = 0x00, processor[21] = 0x80; // SP
    processor[22] = 0x00, processor[23] = 0x90; // PC
    processor[28] = 1;
    Bytes screen(16384, 0);
    std::fill(screen.begin() + 0x1800, screen.begin() + 0x1B00, uint8_t(0x20)); // paper 4
    Bytes program(16384, 0);
    program[0x1000] = 0x18, program[0x1001] = 0xFE;
    SzxFileBuilder file(1);
    file.Add("Z80R", processor).Add("SPCR", {1, 0, 0, 0x01, 0, 0, 0, 0});
    file.Add("RAMP", RawRamp(5, screen)).Add("RAMP", RawRamp(2, program));
    file.Add("RAMP", RawRamp(0, Bytes(16384, 0)));
    const Bytes bytes = file.Build();
    const std::string path = configFolder.filePath("built.szx").toStdString();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    StartProgram({std::string(MIRELT_BINARY_DIR) + "/bin/mirelt", path});
    EXPECT_FALSE(WaitForWindow("Mirelt - built.szx").empty());
    EXPECT_TRUE(WaitUntil(
        [&] {
            const QImage shot = Screenshot("szx-command-line");
            const int bottom = shot.height() - 25;
            return QColor(shot.pixel(5, bottom - 5)) == QColor(0, 0, 192) &&
                   QColor(shot.pixel(12 + 100, bottom - 12 - 100)) == QColor(0, 192, 0);
        },
        10s));
}

} // namespace
