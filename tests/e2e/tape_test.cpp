// The real program given a tape on its command line: auto-load resets the free 48K ROM, types
// LOAD "", and the BASIC program on the tape runs and paints the screen, with each way of
// loading. And a game's tape whose own loader reads its last block: the tape starts for it.
#include "real_program.h"
#include "tape/rom_speed_loader.h"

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
                        const std::string& shot, std::chrono::seconds limit) {
        const std::string path = configFolder.filePath("game.tap").toStdString();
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

} // namespace
