// `mirelt --headless` as a script in continuous integration runs it: no display, no sound
// server, programs and tapes of our own, each exit status, and the files of the end of a run
// read back.
#include "snapshots/rzx_file_builder.h"
#include "tape/tape_builder.h"

#include "support/free_rom.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

namespace {

struct Finished {
    int status;
    std::string output; // standard output and error
};

// With no display and no sound server to be found.
Finished RunHeadless(const std::string& arguments) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u PULSE_SERVER "
                                "QT_QPA_PLATFORM= XDG_CONFIG_HOME=/nonexistent " +
                                std::string(MIRELT_BINARY_DIR) + "/bin/mirelt --headless " +
                                arguments + " 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int status = pipe ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A 48K SNA snapshot running `program` from 0x8000 (its program counter, on the stack at
// 0xFF00), with the border given.
Bytes Snapshot(const Bytes& program, uint8_t border = 7) {
    Bytes file(49179, 0);
    file[23] = 0x00; // SP = 0xFF00
    file[24] = 0xFF;
    file[26] = border;
    file[27 + 0xBF00] = 0x00;
    file[27 + 0xBF01] = 0x80;
    std::copy(program.begin(), program.end(), file.begin() + 27 + 0x4000);
    return file;
}

// DI; LD A,42; LD (0x9000),A; then JR to itself at 0x8006.
const Bytes resultProgram = {0xF3, 0x3E, 0x2A, 0x32, 0x00, 0x90, 0x18, 0xFE};

class HeadlessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SKIP_OR_FAIL_WITHOUT_FREE_ROM();
        ASSERT_TRUE(folder.isValid());
        WriteFile(Path("result.sna"), Snapshot(resultProgram));
    }
    std::string Path(const std::string& name) const {
        return folder.filePath(QString::fromStdString(name)).toStdString();
    }

    QTemporaryDir folder;
};

TEST_F(HeadlessTest, EachExitStatus) {
    WriteFile(Path("short.sna"), Bytes(100, 0));
    const struct {
        std::string arguments;
        int status;
        std::string said; // on standard error, or "" for nothing at all
    } cases[] = {
        {"--frames 2", 0, ""},
        {Path("result.sna") + " --until-pc 0x8006 --exit-code 0x9000", 42, ""},
        // Not met by the end of the frames: the result is not given.
        {Path("result.sna") + " --until-pc 0x8007 --frames 20 --exit-code 0x9000", 3,
         "No instruction at 0x8007 was reached within 20 frames."},
        {Path("result.sna") + " --until-pc 0x8007", 3, "within 3000 frames"},
        {Path("missing.z80"), 1, "missing.z80"},
        {Path("short.sna"), 1, "short.sna"},
        {"--frames 1 --save " + Path("no/such/folder/out.z80"), 1, "out.z80"},
        {"--frames 1 --dump 0:1:" + Path("no/such/folder/rom.bin"), 1, "rom.bin"},
        {"--fast", 2, "unknown option \"--fast\""},
        {"--frames 0x1G", 2, "--frames takes a number of frames"},
        {"--frames 0 --until-pc 0", 2, "nothing to stop on"},
        {"--frames 4000000000 --timeout 0.3", 124, "--timeout"},
    };
    for (const auto& c : cases) {
        const Finished run = RunHeadless(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
        if (c.said.empty())
            EXPECT_EQ(run.output, "") << c.arguments;
        else
            EXPECT_NE(run.output.find(c.said), std::string::npos) << c.arguments << "\n"
                                                                  << run.output;
    }
}

TEST_F(HeadlessTest, HelpListsEveryOption) {
    const Finished help = RunHeadless("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.rfind("Usage: mirelt --headless [OPTIONS] [FILE]\n", 0), 0u);
    for (const char* option :
         {"--model", "--exact", "--frames", "--until-pc", "--type", "--screenshot", "--save",
          "--dump", "--wav", "--exit-code", "--timeout", "--trace", "--labels"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
}

// The free ROM boots, takes the line typed, and runs it: POKE by its letters, as that ROM
// takes keywords.
TEST_F(HeadlessTest, TypedBasicRuns) {
    const Finished run =
        RunHeadless("--frames 800 --type 'POKE 40000,123\\n' --dump 40000:2:" + Path("poked.bin"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadFile(Path("poked.bin")), (Bytes{123, 0}));
}

// 10 LOAD ""CODE, then the code: the tape loads by itself into the booted machine.
TEST_F(HeadlessTest, TapeLoadsByItself) {
    const Bytes basic = {0x00, 0x0A, 0x05, 0x00, 0xEF, 0x22, 0x22, 0xAF, 0x0D};
    Bytes code;
    for (int i = 0; i < 256; ++i)
        code.push_back(uint8_t(i * 7 + 3));
    WriteFile(
        Path("game.tap"),
        Cat({TapBlock(RomHeader(0, "game", 9, 10, 9)), TapBlock(RomBlock(0xFF, basic)),
             TapBlock(RomHeader(3, "data", 256, 0x8000, 32768)), TapBlock(RomBlock(0xFF, code))}));
    const Finished run =
        RunHeadless(Path("game.tap") + " --frames 600 --dump 0x8000:256:" + Path("code.bin"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadFile(Path("code.bin")), code);
}

// The picture with its border at 1x, the screen memory, and a snapshot that carries on where
// the run ended.
TEST_F(HeadlessTest, PictureScreenAndSnapshotAtTheEnd) {
    // The border blue, the screen's first byte all ink (black on white).
    Bytes program = {0xF3, 0x3E, 0xFF, 0x32, 0x00, 0x40, 0x18, 0xFE};
    Bytes snapshot = Snapshot(program, 1);
    for (int i = 0; i < 768; ++i)
        snapshot[27 + 0x1800 + i] = 0x38;
    WriteFile(Path("picture.sna"), snapshot);
    const Finished run =
        RunHeadless(Path("picture.sna") + " --until-pc 0x8006 --screenshot " + Path("end.png") +
                    " --screenshot " + Path("end.scr") + " --save " + Path("end.z80"));
    ASSERT_EQ(run.status, 0) << run.output;
    const QImage png(QString::fromStdString(Path("end.png")));
    ASSERT_EQ(png.size(), QSize(280, 220));
    EXPECT_EQ(png.pixel(0, 0), qRgb(0, 0, 0xC0)); // blue border
    EXPECT_EQ(png.pixel(12, 16), qRgb(0, 0, 0));
    EXPECT_EQ(png.pixel(20, 16), qRgb(0xC0, 0xC0, 0xC0));
    const Bytes scr = ReadFile(Path("end.scr"));
    ASSERT_EQ(scr.size(), 6912u);
    EXPECT_EQ(scr[0], 0xFF);
    EXPECT_EQ(scr[6144], 0x38);
    // The saved machine is the one that ran: it goes on in the loop.
    const Finished again = RunHeadless(Path("end.z80") + " --until-pc 0x8006 --frames 1");
    EXPECT_EQ(again.status, 0) << again.output;
}

// Every instruction to the trace, named by the label file, up to the stop address.
TEST_F(HeadlessTest, TracesTheRunWithItsLabels) {
    std::ofstream(Path("labels.sym")) << "done: EQU 0x8006\n";
    const Finished run =
        RunHeadless(Path("result.sna") + " --until-pc 0x8006 --exit-code 0x9000 --trace " +
                    Path("run.trace") + " --labels " + Path("labels.sym"));
    EXPECT_EQ(run.status, 42) << run.output;
    std::ifstream trace(Path("run.trace"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(trace, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u); // DI, LD A,42, LD (0x9000),A
    EXPECT_NE(lines[0].find("8000"), std::string::npos) << lines[0];
    EXPECT_NE(lines[2].find("9000"), std::string::npos) << lines[2];
    const Finished labelsAlone = RunHeadless("--labels " + Path("labels.sym"));
    EXPECT_EQ(labelsAlone.status, 2);
}

// --frames 0 only converts: the machine saved is the one loaded, and its program has not run.
TEST_F(HeadlessTest, FramesZeroConverts) {
    for (const std::string converted : {"converted.z80", "converted.szx"}) {
        const Finished run =
            RunHeadless(Path("result.sna") + " --frames 0 --save " + Path(converted));
        ASSERT_EQ(run.status, 0) << run.output;
        const Finished before = RunHeadless(Path(converted) + " --frames 0 --exit-code 0x9000");
        EXPECT_EQ(before.status, 0) << converted;
        const Finished after =
            RunHeadless(Path(converted) + " --until-pc 0x8006 --exit-code 0x9000");
        EXPECT_EQ(after.status, 42) << converted;
    }
}

// A tone of some 1000 Hz from the beeper: 16-bit mono at 44100 Hz, a second of it for 50
// frames.
TEST_F(HeadlessTest, WavHoldsTheSound) {
    // DI; loop: LD A,0x10; OUT (0xFE),A; LD B,133; DJNZ $; XOR A; OUT (0xFE),A; LD B,133;
    // DJNZ $; JR loop. A period of 75 + 26 * 132 = 3507 T-states.
    const Bytes tone = {0xF3, 0x3E, 0x10, 0xD3, 0xFE, 0x06, 0x85, 0x10, 0xFE,
                        0xAF, 0xD3, 0xFE, 0x06, 0x85, 0x10, 0xFE, 0x18, 0xEF};
    WriteFile(Path("tone.sna"), Snapshot(tone));
    const Finished run = RunHeadless(Path("tone.sna") + " --frames 50 --wav " + Path("tone.wav"));
    ASSERT_EQ(run.status, 0) << run.output;
    const Bytes wav = ReadFile(Path("tone.wav"));
    ASSERT_GT(wav.size(), 44u);
    const auto word = [&](size_t at) { return uint32_t(wav[at] | wav[at + 1] << 8); };
    EXPECT_EQ(word(22), 1u); // mono
    EXPECT_EQ(word(24) | word(26) << 16, 44100u);
    EXPECT_EQ(word(34), 16u);
    const size_t samples = (wav.size() - 44) / 2;
    EXPECT_NEAR(double(samples), 44100.0 * 50 * 69888 / 3500000, 441);
    int rises = 0;
    int16_t last = 0;
    for (size_t i = 0; i < samples; ++i) {
        const auto sample = int16_t(word(44 + 2 * i));
        if (last < 0 && sample >= 0) ++rises;
        last = sample;
    }
    EXPECT_NEAR(rises, 3500000.0 / 3507 * samples / 44100.0, 20);
}

// An input recording built from the format's layout, played back: each port read answered
// from it, and the run stopped inside its frames.
TEST_F(HeadlessTest, PlaysAnInputRecording) {
    // LD BC,0xFEFE; LD HL,0x9000; then IN A,(C); LD (HL),A; INC HL; JR back: five fetches and
    // a port read a round.
    const Bytes program = {0x01, 0xFE, 0xFE, 0x21, 0x00, 0x90, 0xED, 0x78, 0x77, 0x23, 0x18, 0xFA};
    const Bytes sna = Snapshot(program);
    Bytes values;
    for (uint8_t value = 0x10; value < 0x18; ++value)
        values.push_back(value);
    WriteFile(Path("played.rzx"),
              RzxCat({RzxHeader(), RzxCreatorBlock("Other", 1, 0),
                      RzxSnapshotBlock(2, "sna", uint32_t(sna.size()), RzxZlib(sna)),
                      RzxRecordingBlock(2, 0, 2,
                                        RzxZlib(RzxCat({RzxFrameRecord(42, 8, values),
                                                        RzxFrameRecord(40, 0xFFFF)})))}));
    const Finished run =
        RunHeadless(Path("played.rzx") + " --frames 2 --dump 0x9000:16:" + Path("read.bin"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadFile(Path("read.bin")), RzxCat({values, values}));
    // The JR of the first round, in the recording's first frame.
    const Finished stopped =
        RunHeadless(Path("played.rzx") + " --until-pc 0x800A --exit-code 0x9000");
    EXPECT_EQ(stopped.status, 0x10) << stopped.output;
}

} // namespace
