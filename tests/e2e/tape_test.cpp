// The real program given a tape on its command line: auto-load resets the free 48K ROM, types
// LOAD "", and the BASIC program on the tape runs and paints the screen.
#include "real_program.h"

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

std::string Tape() {
    const std::string program = Program();
    std::string header = {0}; // a program, autostarting at line 10
    header += "painter   ";
    const char length[] = {char(program.size()), 0, 10, 0, char(program.size()), 0};
    header.append(length, sizeof length);
    return RomBlock(0x00, header) + RomBlock(0xFF, program);
}

class TapeWindowTest : public RealProgramTest {
  protected:
    void SetUp() override {
        firstDisplay = 140;
        RealProgramTest::SetUp();
    }
};

TEST_F(TapeWindowTest, TapeOnTheCommandLineLoadsAndItsProgramPaints) {
    const std::string path = configFolder.filePath("painter.tap").toStdString();
    std::ofstream(path, std::ios::binary) << Tape();
    StoreSettings("DisplayWidth=256\nDisplayHeight=192\n");
    StartProgram({std::string(MIRELT_BINARY_DIR) + "/bin/mirelt", path});
    // Green border, blue paper over the upper screen, once the program has run.
    bool painted = false;
    QImage shot;
    for (int attempt = 0; attempt < 60 && !painted; ++attempt) {
        std::this_thread::sleep_for(250ms);
        shot = Screenshot("tape-loaded");
        const int top = shot.height() - 25 - 12 - 192;
        if (top < 16 || shot.width() != 256 + 24) continue;
        int blue = 0;
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 256; ++x)
                blue += QColor(shot.pixel(12 + x, top + y)) == QColor(0, 0, 192);
        painted = QColor(shot.pixel(4, top + 96)) == QColor(0, 192, 0) && blue == 256 * 160;
    }
    EXPECT_TRUE(painted) << "the tape's program did not paint the screen";
}

} // namespace
