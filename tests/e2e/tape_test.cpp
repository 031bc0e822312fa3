// The real program given a tape on its command line: auto-load resets the free 48K ROM, types
// LOAD "", and the BASIC program on the tape runs and paints the screen, with each way of
// loading, from a TAP, a PZX and a WAV recording. And a game's tape whose own loader reads its
// last block, from a TAP and from a recording: the tape starts for it.
#include "real_program.h"
#include "tape/pzx_builder.h"
#include "tape/rom_speed_loader.h"
#include "tape/wav_synth.h"

namespace {

using namespace e2e;

std::string RomBlock(uint8_t flag, const std::string& payload) {
    std::string block(1, char(flag));
    uint8_t parity = flag;
    for (char c : payload)
        parity ^= uint8_t(c);
    block += payload;
    block += char(parity);
    const size_t length = block.size();
    return std::string{char(length & 0xFF), char(length >> 8)} + block;
}

// 10 BORDER 4: PAPER 1: CLS
std::string Program() {
    const std::string four = {'4', 0x0E, 0, 0, 4, 0, 0}, one = {'1', 0x0E, 0, 0, 1, 0, 0};
    const std::string line = char(0xE7) + four + ':' + char(0xDA) + one + ':' + char(0xFB) + '\r';
    return std::string{0, 10, char(line.size()), 0} + line;
}

// A BASIC program's header and block, autostarting at line 10.
std::string BasicBlocks(const std::string& name, const std::string& program) {
    std::string header = {0};
    header += (name + "          ").substr(0, 10);
    const char length[] = {char(program.size()), 0, 10, 0, char(program.size()), 0};
    header.append(length, sizeof length);
    return RomBlock(0x00, header) + RomBlock(0xFF, program);
}

std::string Tape() {
    return BasicBlocks("painter", Program());
}

// 10 LOAD "" CODE : RANDOMIZE USR 32768, the code being the game's own loader, which reads the
// attributes, blue paper all over, from the block after it, and makes the border green.
std::string CustomLoaderTape() {
    const std::string usr = {'3', '2', '7', '6', '8', 0x0E, 0, 0, 0, char(0x80), 0};
    const std::string line =
        std::string{char(0xEF), '"', '"', char(0xAF), ':', char(0xF9), char(0xC0)} + usr + '\r';
    const std::string program = std::string{0, 10, char(line.size()), 0} + line;
    const std::string attributes(768, char(0x08));
    const std::vector<uint8_t> code = RomSpeedLoader(0x57FF, uint16_t(attributes.size() + 2));
    std::string codeHeader = {3};
    codeHeader += "loader    ";
    const char fields[] = {char(code.size()), 0, 0, char(0x80), 0, char(0x80)};
    codeHeader.append(fields, sizeof fields);
    return BasicBlocks("game", program) + RomBlock(0x00, codeHeader) +
           RomBlock(0xFF, std::string(code.begin(), code.end())) + RomBlock(0xFF, attributes);
}

// The blocks of a TAP image.
std::vector<Bytes> TapBlocks(const std::string& tap) {
    std::vector<Bytes> blocks;
    for (size_t at = 0; at + 2 <= tap.size();) {
        const size_t length = uint8_t(tap[at]) | uint8_t(tap[at + 1]) << 8;
        blocks.emplace_back(tap.begin() + std::ptrdiff_t(at + 2),
                            tap.begin() + std::ptrdiff_t(at + 2 + length));
        at += 2 + length;
    }
    return blocks;
}

std::string Text(const Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

// The tape as the PZX format's description converts a TAP.
std::string PzxTape(const std::string& tap) {
    Bytes file = PzxHeader(std::string("Painter\0Author\0Mirelt", 22));
    for (const Bytes& block : TapBlocks(tap))
        Append(file, PzxRomBlock(block));
    return Text(file);
}

class TapeWindowTest : public RealProgramTest {
  protected:
    void SetUp() override {
        firstDisplay = 140;
        RealProgramTest::SetUp();
    }

    // Opens the tape from the command line with the given settings and waits for a green
    // border round blue paper over the upper screen, below the lines where the free ROM names
    // the blocks it loads.
    bool LoadsAndPaints(const std::string& tape, const std::string& settings,
                        const std::string& shot, std::chrono::seconds limit,
                        const std::string& name = "game.tap") {
        const std::string path = configFolder.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary) << tape;
        StoreSettings("DisplayWidth=256\nDisplayHeight=192\n" + settings);
        StartProgram({std::string(MIRELT_BINARY_DIR) + "/bin/mirelt", path});
        if (HasFatalFailure()) return false;
        return WaitUntil(
            [&] {
                const QImage image = Screenshot(shot);
                const int top = image.height() - 25 - 12 - 192;
                if (top < 16 || image.width() != 256 + 24) return false;
                int blue = 0;
                for (int y = 32; y < 160; ++y)
                    for (int x = 0; x < 256; ++x)
                        blue += QColor(image.pixel(12 + x, top + y)) == QColor(0, 0, 192);
                return QColor(image.pixel(4, top + 96)) == QColor(0, 192, 0) && blue == 256 * 128;
            },
            limit);
    }
};

TEST_F(TapeWindowTest, TapeOnTheCommandLineLoadsAndItsProgramPaints) {
    EXPECT_TRUE(LoadsAndPaints(Tape(), "", "tape-loaded", 15s))
        << "the tape's program did not paint the screen";
}

// Instant loading off: the ROM reads both blocks through the EAR bit, unpaced with fast loading
// on, at the machine's own speed with it off (some ten seconds of tape).
TEST_F(TapeWindowTest, RealTimeLoadingLoadsAtEitherSpeed) {
    EXPECT_TRUE(LoadsAndPaints(Tape(), "TapeInstantLoading=0\n", "tape-real-time-fast", 20s));
    Stop(mirelt);
    EXPECT_TRUE(
        LoadsAndPaints(Tape(), "TapeInstantLoading=0\nTapeFastLoading=0\n", "tape-real-time", 40s));
}

// The ROM loads the BASIC program and the game's loader at once; the loader then polls the EAR
// bit itself, and the tape starts for it.
TEST_F(TapeWindowTest, GamesOwnLoaderStartsTheTape) {
    EXPECT_TRUE(LoadsAndPaints(CustomLoaderTape(), "", "tape-custom-loader", 30s))
        << "the game's loader did not get its block";
}

TEST_F(TapeWindowTest, PzxTapeLoads) {
    EXPECT_TRUE(LoadsAndPaints(PzxTape(Tape()), "", "tape-pzx", 15s, "painter.pzx"))
        << "the PZX tape's program did not paint the screen";
}

// A recording upside down, with noise and an offset: at once by the trap, and in real time by
// the ROM through the EAR bit.
TEST_F(TapeWindowTest, WavRecordingLoadsAtOnceAndInRealTime) {
    const std::string wav = Text(
        SynthWav(RomSignal(TapBlocks(Tape())),
                 {.rate = 22050, .bits = 8, .upsideDown = true, .noise = 0.15, .offset = 0.1}));
    EXPECT_TRUE(LoadsAndPaints(wav, "", "tape-wav", 15s, "painter.wav"));
    Stop(mirelt);
    EXPECT_TRUE(
        LoadsAndPaints(wav, "TapeInstantLoading=0\n", "tape-wav-real-time", 40s, "painter.wav"));
}

// The game's last block recorded with its parity spoilt: it stays the recorded signal, which
// the game's own loader reads (it never looks at the parity).
TEST_F(TapeWindowTest, GamesOwnLoaderReadsARecording) {
    std::vector<Bytes> blocks = TapBlocks(CustomLoaderTape());
    blocks.back().back() ^= 0x55;
    const std::string wav =
        Text(SynthWav(RomSignal(blocks), {.rate = 44100, .channels = 2, .noise = 0.1}));
    EXPECT_TRUE(LoadsAndPaints(wav, "", "tape-wav-custom-loader", 40s, "game.wav"))
        << "the game's loader did not get its recorded block";
}

} // namespace
