// Typing into the real window on the free ROM with xdotool at ten keys a second: repeated
// letters, punctuation in both meanings of Shift with a digit, the Ctrl keys' share between
// the menus and the Spectrum, and a keypad joystick key let go after Num Lock changed. What
// the Spectrum got is read off its screen with the ROM's own character set.
#include "real_program.h"

#include <fstream>
#include <iterator>

namespace {

using namespace e2e;

constexpr int width = 256, height = 192;

void Xdotool(const std::string& arguments) {
    system(("xdotool " + arguments).c_str());
}

class TypingTest : public RealProgramTest {
  protected:
    TypingTest() { firstDisplay = 250; }

    void Start(const std::string& settings = {}) {
        StoreSettings("DisplayWidth=256\nDisplayHeight=192\n" + settings);
        StartProgram();
        std::this_thread::sleep_for(2s); // the ROM clears the screen and waits for keys
        Xdotool("mousemove --window " + window + " 100 100 click 1");
        std::ifstream rom(std::string(MIRELT_BINARY_DIR) + "/bin/spectrum.rom", std::ios::binary);
        romBytes.assign(std::istreambuf_iterator<char>(rom), {});
        ASSERT_EQ(romBytes.size(), 16384u);
    }

    // xdotool's delay is that of a press and a release together: 200 ms, ten keys a second.
    void TypeAtTenKeysASecond(const std::string& text) {
        Xdotool("type --delay 200 '" + text + "'");
    }

    // One line of the Spectrum's screen as text, by the ROM's character set at 0x3D00 (the
    // space first): a cell reads as the character whose pixels differ from its paper, '?' for
    // none, such as the cursor.
    std::string ScreenLine(const QImage& shot, int line) const {
        const int top = shot.height() - 25 - 12 - height + 8 * line;
        std::string text;
        for (int column = 0; column < 32; ++column) {
            const QImage cell = shot.copy(12 + 8 * column, top, 8, 8);
            const QRgb paper = cell.pixel(0, 0);
            char found = '?';
            for (int c = 32; c < 128 && found == '?'; ++c) {
                bool same = true;
                for (int y = 0; y < 8 && same; ++y)
                    for (int x = 0; x < 8 && same; ++x) {
                        const bool ink = (uint8_t(romBytes[0x3D00 + (c - 32) * 8 + y]) << x) & 0x80;
                        same = ink == (cell.pixel(x, y) != paper);
                    }
                if (same) found = char(c);
            }
            text += found;
        }
        return text;
    }

    // Waits for the line to start with the text, as a loaded machine may take its time.
    bool LineShows(int line, const std::string& text, const std::string& shotName) {
        std::string shown;
        const bool seen = WaitUntil(
            [&] {
                shown = ScreenLine(Screenshot(shotName), line);
                return shown.compare(0, text.size(), text) == 0;
            },
            10s);
        EXPECT_TRUE(seen) << "line " << line << " shows \"" << shown << "\"";
        return seen;
    }

    std::string WaitForOtherWindow(const std::string& name) {
        std::string id;
        WaitUntil(
            [&] {
                id = Output("xwininfo -root -tree | awk '/ \"" + name +
                            "\": \\(\"mirelt\" \"Mirelt\"\\)/ && $1 != \"" + window +
                            "\" {print $1}' | head -n 1");
                return !id.empty();
            },
            5s);
        return id.substr(0, id.find_first_of(" \n"));
    }

    std::string romBytes;
};

// The free ROM takes keywords spelt out; every repeated letter comes, capitals included, and
// the punctuation keys type what their caps show.
TEST_F(TypingTest, RepeatedLettersAndPunctuationArriveAtTenKeysASecond) {
    Start();
    const std::string line = "print \"EEEE eeee LLLL\";\"<?>\",-1"; // one line of 32
    TypeAtTenKeysASecond(line);
    ASSERT_TRUE(LineShows(23, line, "typing-repeated-letters"));
    Xdotool("key Return");
    EXPECT_TRUE(LineShows(0, "EEEE eeee LLLL<?> ", "typing-repeated-letters-run"));
}

// By default Shift with a digit is the Spectrum's own CAPS SHIFT function (Shift+5 moves the
// cursor left); with PC Symbols on Shifted Digits it types the PC's symbol.
TEST_F(TypingTest, ShiftedDigitsTypeThePcSymbolsWhenChosen) {
    Start("PCSymbolsOnShiftedDigits=1\n");
    const std::string line = "print (2+3)*4;\"!@#$%^&\"";
    TypeAtTenKeysASecond(line);
    ASSERT_TRUE(LineShows(23, line, "typing-pc-symbols"));
    Xdotool("key Return");
    EXPECT_TRUE(LineShows(0, "20!@#$%^&", "typing-pc-symbols-run"));
}

TEST_F(TypingTest, ShiftedDigitsAreTheSpectrumsFunctionsByDefault) {
    Start();
    // 1, 2, cursor left (Shift+5), 3: the 3 goes before the 2, the cursor after it.
    TypeAtTenKeysASecond("12%3");
    EXPECT_TRUE(LineShows(23, "13?2 ", "typing-spectrum-functions"));
}

// The left Ctrl with O opens the Open dialog; the right Ctrl with O is SYMBOL SHIFT + O, the
// semicolon; the left Ctrl with Q ends the program.
TEST_F(TypingTest, TheCtrlKeysShareOutTheMenusShortcutsAndSymbolShift) {
    Start();
    Xdotool("key ctrl+o");
    const std::string open = WaitForOtherWindow("Open Snapshot or ROM image");
    ASSERT_FALSE(open.empty()) << "Ctrl+O opened no dialog";
    Screenshot("typing-ctrl-o", open);
    Xdotool("key Escape");
    std::this_thread::sleep_for(500ms);
    Xdotool("mousemove --window " + window + " 100 100 click 1");
    TypeAtTenKeysASecond("1");
    // xdotool presses the left Ctrl along with the right one: that one is let go at once.
    Xdotool("keydown Control_R keyup Control_L key o keyup Control_R");
    TypeAtTenKeysASecond("2");
    EXPECT_TRUE(LineShows(23, "1;2", "typing-right-ctrl"));
    Xdotool("key ctrl+q");
    EXPECT_TRUE(WaitUntil([&] { return waitpid(mirelt, nullptr, WNOHANG) == mirelt; }, 10s))
        << "Ctrl+Q did not end the program";
    mirelt = -1;
}

// Keypad 8 held as the Kempston joystick's up with Num Lock off, Num Lock switched on, the key
// let go: IN 31 reads 0 again, not the up it read while the key was down.
TEST_F(TypingTest, AKeypadJoystickKeyLetGoAfterNumLockChangedIsUp) {
    Start("Joystick=1\n");
    TypeAtTenKeysASecond("print in 31");
    Xdotool("keydown KP_Up");
    std::this_thread::sleep_for(100ms);
    Xdotool("key Return");
    ASSERT_TRUE(LineShows(0, "8 ", "typing-joystick-held"));
    Xdotool("key Num_Lock");
    Xdotool("keyup KP_Up");
    Xdotool("key Num_Lock");
    std::this_thread::sleep_for(200ms);
    TypeAtTenKeysASecond("print in 31");
    Xdotool("key Return");
    EXPECT_TRUE(LineShows(1, "0 ", "typing-joystick-let-go"));
}

} // namespace
