// The real program in exact-hardware mode: a snapshot of the tests' own changes the border
// colour every two lines or so, and the window shows the stripes the beam drew round the
// picture. The screenshot is kept in the build folder.
#include "real_program.h"

#include <QColor>

#include <map>

namespace {

using namespace e2e;

// A 48K SNA: IM 2 with a handler that only returns, then after each frame interrupt 150
// border colours 0..3 two lines apart, over white paper. Its program counter 0x8000 is on
// the stack at 0x8FF0.
void WriteStripesSnapshot(const QString& path) {
    std::string file(27 + 49152, '\0');
    file[0] = char(0x90);  // I
    file[23] = char(0xF0); // SP = 0x8FF0
    file[24] = char(0x8F);
    file[25] = 2; // IM 2
    auto at = [&file](uint16_t address) -> char& { return file[27 + address - 0x4000]; };
    for (uint16_t address = 0x5800; address < 0x5B00; ++address)
        at(address) = 0x38; // white paper
    const std::vector<uint8_t> program = {
        0xFB,       // 8000 loop: ei
        0x76,       // 8001 halt
        0x0E, 0x96, // 8002 ld c,150
        0x79,       // 8004 stripe: ld a,c
        0xE6, 0x03, // 8005 and 3
        0xD3, 0xFE, // 8007 out (0xFE),a
        0x06, 0x1E, // 8009 ld b,30
        0x10, 0xFE, // 800B djnz $
        0x0D,       // 800D dec c
        0x20, 0xF4, // 800E jr nz,stripe
        0x18, 0xEE, // 8010 jr loop
    };
    for (size_t i = 0; i < program.size(); ++i)
        at(uint16_t(0x8000 + i)) = char(program[i]);
    for (uint16_t address = 0x9000; address <= 0x9100; ++address)
        at(address) = char(0x91); // the vector 0x9191 whatever the bus holds
    at(0x9191) = char(0xFB);      // ei
    at(0x9192) = char(0xC9);      // ret
    at(0x8FF0) = 0x00;
    at(0x8FF1) = char(0x80);
    std::ofstream(path.toStdString(), std::ios::binary) << file;
}

bool IsWhite(QRgb pixel) {
    return QColor(pixel) == QColor(192, 192, 192);
}

class ExactDisplayTest : public RealProgramTest {
  protected:
    ExactDisplayTest() { firstDisplay = 170; }
};

TEST_F(ExactDisplayTest, TheBorderShowsTheStripesAProgramDraws) {
    const QString path = configFolder.filePath("stripes.sna");
    WriteStripesSnapshot(path);
    StoreSettings("DisplayWidth=256\nDisplayHeight=192\nExactHardware=1\n");
    StartProgram({std::string(MIRELT_BINARY_DIR) + "/bin/mirelt", path.toStdString()});
    ASSERT_FALSE(WaitForWindow("Mirelt - stripes.sna").empty());

    // The picture is the white rectangle; its top is found down the middle column.
    QImage shot;
    int top = -1;
    for (int attempt = 0; attempt < 30 && top < 0; ++attempt) {
        std::this_thread::sleep_for(200ms);
        shot = Screenshot("exact-border-stripes");
        for (int y = 0; y < shot.height() && top < 0; ++y)
            if (IsWhite(shot.pixel(160, y)) && IsWhite(shot.pixel(40, y))) top = y;
    }
    ASSERT_GE(top, 24) << "no white picture in the window";
    EXPECT_EQ(shot.width(), 320);
    // 256 x 192 of paper with 32 pixels of border beside it and 24 above and below.
    int height = 0;
    while (top + height < shot.height() && IsWhite(shot.pixel(160, top + height)))
        ++height;
    EXPECT_EQ(height, 192);
    int left = 0;
    while (left < 320 && !IsWhite(shot.pixel(left, top + 100)))
        ++left;
    EXPECT_EQ(left, 32);
    EXPECT_FALSE(IsWhite(shot.pixel(288, top + 100)));
    EXPECT_TRUE(IsWhite(shot.pixel(287, top + 100)));

    // Down the left border and across the top one: colours 0..3 only, in stripes of one to
    // three lines.
    const std::map<QRgb, int> borderColours = {{QColor(0, 0, 0).rgb(), 0},
                                               {QColor(0, 0, 192).rgb(), 1},
                                               {QColor(192, 0, 0).rgb(), 2},
                                               {QColor(192, 0, 192).rgb(), 3}};
    int changes = 0;
    QRgb previous = shot.pixel(8, top - 24);
    for (int y = top - 24; y < top + 192 + 24; ++y) {
        const QRgb pixel = shot.pixel(8, y);
        ASSERT_TRUE(borderColours.count(QColor(pixel).rgb())) << "row " << y - top;
        changes += pixel != previous;
        previous = pixel;
    }
    EXPECT_GT(changes, 80);
    EXPECT_LT(changes, 140);
    // A stripe begins partway along a line: the top border shows two colours on some row.
    int splitRows = 0;
    for (int y = top - 24; y < top; ++y)
        splitRows += shot.pixel(0, y) != shot.pixel(319, y);
    EXPECT_GT(splitRows, 3);
}

} // namespace
