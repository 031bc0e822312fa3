// The 128K models started on the free ROMs (Mirelt's start-up ROM and the free 48K BASIC), driven
// as a user drives them: the start-up menu, the way into the BASIC, and a 128K program loaded
// from tape through the menu's Tape Loader.
#include "machine/machine_state.h"
#include "machine/paging.h"
#include "machine/temp_folder.h"
#include "platform/settings.h"
#include "processor/execute.h"
#include "processor/registers.h"
#include "sound/ay.h"
#include "sound/wave_output.h"
#include "spectrum/auto_load.h"
#include "spectrum/frame.h"
#include "spectrum/frame_loop.h"
#include "spectrum/pacing.h"
#include "spectrum/reset.h"
#include "support/free_128k_roms.h"
#include "support/test_platform.h"
#include "tape/tape_builder.h"
#include "tape/tape_deck.h"
#include "tape/tape_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {
constexpr uint16_t noShift = 0;
constexpr uint16_t keyEnter = 13, keyUp = 38, keyDown = 40;

// The machines the ROM serves in both timing modes: the +2A and +3 have their own memory map
// only with exact timing, and page as a 128 without it.
struct Machine128 {
    int model;
    bool exact;
};
const Machine128 machines[] = {{1, false}, {1, true}, {3, false}, {3, true}};

std::string Describe(const Machine128& machine) {
    return "model " + std::to_string(machine.model) + (machine.exact ? ", exact" : ", simplified");
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class StartupRomTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SKIP_OR_FAIL_WITHOUT_FREE_ROM();
        RecordingPlatform& platform = TestPlatform();
        platform.programFolder = folder.path;
        platform.onProcessEvents = [this] {
            if (++framesRun >= framesWanted || (stopWhen && stopWhen()))
                machineStopRequested = true;
        };
        startup = ReadFile(startupROM);
        ASSERT_EQ(startup.size(), 16384u) << startupROM;
    }

    void TearDown() override {
        TestPlatform().onProcessEvents = nullptr;
        EjectTape();
        if (soundOpen) CloseWaveOutput();
        hardware.exact = false;
    }

    // Power on: the model's free ROMs in the program folder and the model stored, as the program
    // starts it, unpaced.
    void PowerOn(const Machine128& machine) {
        InstallFree128KROMs(folder.path);
        SaveSettingNumber("EmulatedModel", machine.model);
        ResetMachineState();
        BuildParityTable();
        SetDisplaySize(256, 192);
        interruptDelay = 0;
        hardware.exact = machine.exact;
        ResetMachine();
        MarkAllDirty();
        ReleaseAllKeys();
        EjectTape();
        StartPacing(TestPlatform().Microseconds() + 20000);
    }

    void RunFrames(int frames) {
        framesRun = 0;
        framesWanted = frames;
        RunMachine();
        machineStopRequested = false;
    }

    void Type(uint16_t keyCode, uint16_t shiftState = noShift) {
        ApplyKeyEvent(true, keyCode, shiftState);
        RunFrames(4);
        ApplyKeyEvent(false, keyCode, noShift);
        RunFrames(4);
    }

    // The text a RAM bank's screen holds, read cell by cell against a character set whose
    // glyph of character c is at 8 * c from `font`; a cell none matches reads '?'.
    static std::vector<std::string> ScreenText(int bank, const uint8_t* font) {
        std::vector<std::string> lines;
        for (int row = 0; row < 24; ++row) {
            std::string line;
            for (int column = 0; column < 32; ++column) {
                char found = '?';
                for (int c = 32; c < 128 && found == '?'; ++c) {
                    bool same = true;
                    for (int y = 0; y < 8 && same; ++y) {
                        const int pixelLine = row * 8 + y;
                        same =
                            memory.banks[bank][(pixelLine & 0xC0) << 5 | (pixelLine & 7) << 8 |
                                               (pixelLine & 0x38) << 2 | column] == font[c * 8 + y];
                    }
                    if (same) found = char(c);
                }
                line += found;
            }
            lines.push_back(line);
        }
        return lines;
    }

    std::vector<std::string> MenuText() const { return ScreenText(5, &startup[0x3C00]); }

    // The BASIC's screen, read with its own character set (CHARS points 256 below the space).
    std::vector<std::string> BasicText() const {
        const uint16_t chars = uint16_t(memory.banks[5][0x1C36] | memory.banks[5][0x1C37] << 8);
        return ScreenText(5, &memory.banks[paging.slotBank[0]][chars]);
    }

    static std::string Joined(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return text;
    }

    // The colour of a pixel of the 256 x 192 picture as last shown; exact timing shows it
    // inside the border.
    static uint8_t ShownPixel(int x, int y) {
        const RecordingPlatform& platform = TestPlatform();
        if (platform.pictureBufferWidth == 320)
            return platform.picture[size_t((y + 24) * 320 + x + 32)];
        return platform.picture[size_t(y * 256 + x)];
    }

    // The free BASIC is ROM 3 of the +2A/+3 in their own map, and ROM 1 while they page as a 128.
    static int BasicBank() { return Plus3Model() && hardware.exact ? 11 : 9; }

    TempFolder folder;
    Bytes startup;
    int framesRun = 0, framesWanted = 0;
    std::function<bool()> stopWhen;
};

constexpr uint8_t windowColours = 0x78, barColours = 0x68, redInk = 2;

TEST_F(StartupRomTest, StartsTheMachineAndShowsItsMenu) {
    const Machine128 everyModel[] = {{1, false}, {1, true}, {2, false},
                                     {2, true},  {3, true}, {4, true}};
    for (const Machine128& machine : everyModel) {
        SCOPED_TRACE(Describe(machine));
        PowerOn(machine);
        RunFrames(50);
        const std::vector<std::string> text = MenuText();
        EXPECT_EQ(text[8].substr(7, 11), "Mirelt 128K") << Joined(text);
        EXPECT_EQ(text[10].substr(8, 11), "Tape Loader") << Joined(text);
        EXPECT_EQ(text[11].substr(8, 8), "48 BASIC") << Joined(text);
        // The first item highlighted across the window, each hot key in red.
        const uint8_t* attributes = &memory.banks[5][0x1800];
        for (int column = 6; column < 26; ++column) {
            EXPECT_EQ(attributes[10 * 32 + column], barColours | (column == 8 ? redInk : 0))
                << column;
            EXPECT_EQ(attributes[11 * 32 + column], windowColours | (column == 11 ? redInk : 0))
                << column;
        }
        EXPECT_EQ(ShownPixel(6 * 8 + 4, 10 * 8 + 4), 8 + 5) << "bright cyan";

        // The machine as the 128 starts it: ROM 0, bank 0, the normal screen, paging unlocked.
        EXPECT_EQ(paging.slotBank[0], 8);
        EXPECT_EQ(paging.slotBank[3], 0);
        EXPECT_EQ(paging.screenBank, 5);
        EXPECT_TRUE(paging.enabled);
        EXPECT_TRUE(TestPlatform().messages.empty());
    }
}

// A program that quits by jumping to 0 with ROM 0 paged in starts the machine afresh: the AY it
// left playing falls silent, its memory is cleared and the map is the normal one again.
TEST_F(StartupRomTest, AJumpToZeroStartsAfresh) {
    PowerOn({1, false});
    RunFrames(30);
    for (int bank = 0; bank < 8; ++bank)
        memory.banks[bank][0x3F00] = uint8_t(0x40 + bank);
    PortOut(0xFFFD, 8);
    PortOut(0xBFFD, 15);
    PortOut(0x7FFD, 0x0F); // bank 7 at 0xC000 and shown, ROM 0
    cpu.pc = 0;
    RunFrames(30);
    for (int bank = 0; bank < 8; ++bank)
        EXPECT_EQ(memory.banks[bank][0x3F00], 0) << bank;
    EXPECT_EQ(ay.registers[8], 0);
    EXPECT_EQ(paging.last7FFD, 0);
    EXPECT_EQ(paging.screenBank, 5);
    EXPECT_EQ(MenuText()[10].substr(8, 11), "Tape Loader");
}

// Every way a 128 user picks an item: ENTER on the highlighted one after moving with the
// cursor keys (round the ends too), or the item's letter.
TEST_F(StartupRomTest, CursorKeysAndHotKeysChooseTheItem) {
    enum Item { tapeLoader, basic48 };
    const struct {
        const char* what;
        std::vector<uint16_t> keys;
        Item chosen;
    } cases[] = {
        {"ENTER", {keyEnter}, tapeLoader},
        {"down, ENTER", {keyDown, keyEnter}, basic48},
        {"up past the first, ENTER", {keyUp, keyEnter}, basic48},
        {"down past the last, ENTER", {keyDown, keyDown, keyEnter}, tapeLoader},
        {"T", {'T'}, tapeLoader},
        {"B", {'B'}, basic48},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PowerOn({1, false});
        RunFrames(30);
        for (uint16_t key : c.keys)
            Type(key);
        RunFrames(100);
        EXPECT_EQ(paging.slotBank[0], 9) << "the BASIC ROM";
        if (c.chosen == basic48) {
            EXPECT_NE(Joined(BasicText()).find("1981 Nine Tiles Networks Ltd"), std::string::npos)
                << Joined(BasicText());
        } else {
            // LOAD "" waits for the tape in the BASIC's LD-BYTES.
            EXPECT_GE(cpu.pc, 0x0556);
            EXPECT_LT(cpu.pc, 0x0605);
        }
    }
}

// The +2A with the simplified timing pages like the 128: with the start-up ROM as its ROM 1,
// it never reaches ROM 3, the BASIC. Either item leaves the machine in the menu, which says
// why, and goes on working.
TEST_F(StartupRomTest, WithoutItsBasicInReachTheMenuSaysSoAndStays) {
    InstallAsOwn128KROMs(folder.path, 3);
    PowerOn({3, false});
    RunFrames(30);
    for (uint16_t key : {uint16_t('B'), uint16_t('T')}) {
        Type(key);
        RunFrames(20);
        const std::vector<std::string> text = MenuText();
        EXPECT_NE(text[15].find("The BASIC ROM is out of reach:"), std::string::npos)
            << Joined(text);
        EXPECT_NE(text[16].find("turn on Exact Hardware Timing"), std::string::npos)
            << Joined(text);
        EXPECT_EQ(text[10].substr(8, 11), "Tape Loader") << Joined(text);
        EXPECT_EQ(paging.slotBank[0], 8);
    }
    Type(keyDown);
    EXPECT_EQ(memory.banks[5][0x1800 + 11 * 32 + 6], barColours) << "the bar moved";
}

// "48 BASIC" resets into the free BASIC, which comes up ready with paging unlocked: a line typed
// into it shows the second screen.
TEST_F(StartupRomTest, FortyEightBasicComesUpWithPagingUnlocked) {
    for (const Machine128& machine : machines) {
        SCOPED_TRACE(Describe(machine));
        PowerOn(machine);
        RunFrames(30);
        Type('B');
        RunFrames(120);
        EXPECT_NE(Joined(BasicText()).find("1981 Nine Tiles Networks Ltd"), std::string::npos)
            << Joined(BasicText());
        EXPECT_EQ(paging.slotBank[0], BasicBank());
        EXPECT_TRUE(paging.enabled);
        EXPECT_EQ(memory.banks[5][0x1B5C], 0x10) << "BANKM";

        for (char key : std::string("OUT 32765"))
            Type(uint16_t(key));
        Type('N', shiftStateCtrl); // ,
        for (char key : std::string("24"))
            Type(uint16_t(key));
        Type(keyEnter);
        RunFrames(25);
        EXPECT_EQ(paging.screenBank, 7) << "the second screen shown";
        EXPECT_EQ(paging.slotBank[0], BasicBank());
        EXPECT_NE(Joined(BasicText()).find("OK, 0:1"), std::string::npos) << Joined(BasicText());
        EXPECT_TRUE(TestPlatform().messages.empty());
    }
}

// The Tape Loader starts the BASIC itself, as the 128 does: waiting for the tape, the machine is
// as the BASIC's own start and a LOAD "" typed into it leave it. Only the keys typed (the
// keyboard's state), the frame count, and two flags of the printing that the BASIC's start-up
// message and the typing leave differ. With BREAK the keyboard is the BASIC's again.
TEST_F(StartupRomTest, TapeLoaderStartsTheBasicAsItsOwnStartDoes) {
    struct State {
        Bytes variables, top; // 0x5C00..0x5CFF, and the stack and graphics from SP to 0xFFFF
        uint16_t sp;
    };
    auto Take = [] {
        const uint16_t stack = std::max<uint16_t>(cpu.sp, 0xC000);
        State state{Bytes(memory.banks[5] + 0x1C00, memory.banks[5] + 0x1D00),
                    Bytes(memory.banks[0] + (stack - 0xC000), memory.banks[0] + 0x4000), cpu.sp};
        for (uint16_t address : {0x5C00, 0x5C01, 0x5C02, 0x5C03, 0x5C04, 0x5C05, 0x5C06, 0x5C07,
                                 0x5C08, 0x5C78, 0x5C79, 0x5C7A})
            state.variables[address - 0x5C00] = 0;
        state.variables[0x5C3B - 0x5C00] &= 0xFE; // FLAGS: leading space
        state.variables[0x5C3C - 0x5C00] &= 0xF7; // TV_FLAG: the edit line to be copied
        return state;
    };
    PowerOn({1, false});
    RunFrames(30);
    Type('B');
    RunFrames(120);
    for (char key : std::string("LOAD"))
        Type(uint16_t(key));
    Type('P', shiftStateCtrl); // "
    Type('P', shiftStateCtrl);
    Type(keyEnter);
    RunFrames(20);
    const State typed = Take();

    PowerOn({1, false});
    RunFrames(30);
    Type(keyEnter);
    RunFrames(100);
    const State loader = Take();
    EXPECT_EQ(loader.variables, typed.variables);
    EXPECT_EQ(loader.top, typed.top);
    EXPECT_EQ(loader.sp, typed.sp);

    Type(' ', shiftStateShift); // BREAK
    RunFrames(10);
    for (char key : std::string("PRINT 6"))
        Type(uint16_t(key));
    Type('B', shiftStateCtrl); // *
    Type('7');
    Type(keyEnter);
    RunFrames(25);
    EXPECT_EQ(BasicText()[0].substr(0, 3), "42 ") << Joined(BasicText());
}

// 10 CLEAR 32767: LOAD "" CODE : RANDOMIZE USR 32768
const Bytes loader = {0x00, 0x0A, 0x20, 0x00, 0xFD, '3',  '2',  '7',  '6',  '7',  0x0E, 0x00,
                      0x00, 0xFF, 0x7F, 0x00, ':',  0xEF, '"',  '"',  0xAF, ':',  0xF9, 0xC0,
                      '3',  '2',  '7',  '6',  '8',  0x0E, 0x00, 0x00, 0x00, 0x80, 0x00, 0x0D};

// The tape opened into the machine at its menu: the deck resets it and presses ENTER on the
// Tape Loader, which has the BASIC load the loader and the 128K program (tests/rom/program128.asm)
// with its own loader, trapped. The program pages banks, shows bank 7's screen and plays a tone.
TEST_F(StartupRomTest, TapeLoaderLoadsAndRunsA128KProgram) {
    const Bytes program = ReadFile(MIRELT_TEST_PROGRAM128);
    ASSERT_FALSE(program.empty());
    folder.Write(
        "demo.tap",
        Cat({TapBlock(RomHeader(0, "demo", uint16_t(loader.size()), 10, uint16_t(loader.size()))),
             TapBlock(RomBlock(0xFF, loader)),
             TapBlock(RomHeader(3, "demo code", uint16_t(program.size()), 0x8000, 32768)),
             TapBlock(RomBlock(0xFF, program))}));
    for (const Machine128& machine : machines) {
        SCOPED_TRACE(Describe(machine));
        PowerOn(machine);
        RunFrames(20);
        ASSERT_TRUE(OpenTapeFile(folder.File("demo.tap")));
        ASSERT_TRUE(OpenWaveOutput());
        StartTapeAutoLoad();
        stopWhen = [] { return memory.banks[2][0x107] == 0x5A; };
        RunFrames(
            400); // with the tape's blocks played in real time, their leaders alone last longer
        stopWhen = nullptr;
        ASSERT_EQ(memory.banks[2][0x107], 0x5A) << "the program did not finish";
        EXPECT_EQ(TapeStatusText(), "Tape: at the end, 4 blocks") << "every block was read";

        // Each bank holds its mark, and the program read each back with ROM 0 in, while the
        // frame interrupt ran through it.
        const int banks[] = {0, 1, 3, 4, 6, 7};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(memory.banks[banks[i]][0x2000], 0xB0 + banks[i]) << "bank " << banks[i];
            EXPECT_EQ(memory.banks[2][0x100 + i], 0xB0 + banks[i]) << "read back from " << banks[i];
        }
        EXPECT_EQ(memory.banks[2][0x106], 6) << "frames counted with ROM 0 in";
        EXPECT_EQ(paging.last7FFD, 0x1F);
        EXPECT_TRUE(paging.enabled);

        // Bank 7's screen is shown: yellow and red stripes a pixel wide.
        RunFrames(2);
        int wrong = 0;
        for (int y = 0; y < 192; ++y)
            for (int x = 0; x < 256; ++x)
                wrong += ShownPixel(x, y) != (x % 2 == 0 ? 6 : 2);
        EXPECT_EQ(wrong, 0);

        // Channel A plays its tone: 1773000 / (16 * 252) Hz, heard in the samples.
        EXPECT_EQ(ay.registers[0], 252);
        EXPECT_EQ(ay.registers[7], 0x3E);
        EXPECT_EQ(ay.registers[8], 15);
        TestPlatform().waveWrites.clear();
        RunFrames(10);
        std::vector<uint8_t> samples;
        for (const auto& buffer : TestPlatform().waveWrites)
            samples.insert(samples.end(), buffer.begin(), buffer.end());
        ASSERT_EQ(samples.size(), 4410u);
        const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
        ASSERT_GT(*high - *low, 20) << "no tone";
        const int middle = (*low + *high) / 2;
        int rises = 0;
        for (size_t i = 1; i < samples.size(); ++i)
            rises += samples[i - 1] < middle && samples[i] >= middle;
        EXPECT_NEAR(rises, 1773000.0 / (16 * 252) / 5, 2) << "rises in a fifth of a second";
        EXPECT_TRUE(TestPlatform().messages.empty());
        CloseWaveOutput();
    }
}
} // namespace
