// Port instructions through BC: the keyboard rows read through the high address byte, the
// beeper written through even ports, the AY select port reached through a 16-bit address.
#include "machine/keyboard.h"
#include "prefixed_fixture.h"
#include "sound/ay.h"
#include "sound/beeper.h"
#include "spectrum/frame_loop.h"
#include "spectrum/models.h"
#include "spectrum/ports.h"

namespace {

class EdPortTest : public PrefixedTest {
  protected:
    void SetUp() override {
        PrefixedTest::SetUp();
        keyboard.rows.fill(255);
        savedPaging = paging.enabled;
        savedSelected = ay.selected;
    }
    void TearDown() override {
        keyboard.rows.fill(255);
        paging.enabled = savedPaging;
        ay.selected = savedSelected;
    }
    bool savedPaging = false;
    int32_t savedSelected = 0;
};

TEST_F(EdPortTest, InputReadsTheRowsSelectedByB) {
    keyboard.rows[0] = 0xFC; // CAPS SHIFT and Z down
    keyboard.rows[7] = 0xE0; // the whole B-SPACE half-row down
    SetBC(0xFEFE);
    Place({0xED, 0x78, 0xED, 0x50});
    EXPECT_EQ(StepInstruction(), 12); // IN A,(C)
    EXPECT_EQ(cpu.a, 0xFC);
    EXPECT_TRUE(cpu.flagS && cpu.flag5 && cpu.flag3 && !cpu.flagZ &&
                cpu.flagPV); // 0xFC has six bits set
    SetBC(0x7FFE);
    EXPECT_EQ(StepInstruction(), 12); // IN D,(C)
    EXPECT_EQ(GetD(), 0xE0);
    EXPECT_FALSE(cpu.flagPV);
}

TEST_F(EdPortTest, BlockInputUsesBBeforeItsDecrement) {
    keyboard.rows[0] = 0xFE; // only seen if A8 were low
    keyboard.rows[1] = 0xFD;
    SetBC(0x01FE);
    cpu.hl = 0x9000;
    Place({0xED, 0xA2});
    EXPECT_EQ(StepInstruction(), 16);
    EXPECT_EQ(Peek(0x9000), 0xFD);
    EXPECT_EQ(cpu.b, 0);
}

TEST_F(EdPortTest, OutputThroughCReachesTheBeeper) {
    cpu.a = 0x10;
    SetBC(0x12FE);
    Place({0xED, 0x79, 0xED, 0x71});
    beeper.level = 0;
    EXPECT_EQ(StepInstruction(), 12); // OUT (C),A
    EXPECT_EQ(beeper.level, 31);
    EXPECT_EQ(StepInstruction(), 12); // OUT (C),0
    EXPECT_EQ(beeper.level, 0);
}

TEST_F(EdPortTest, OutputPortCarriesTheWholeOfBC) {
    paging.enabled = true;
    ay.selected = 0;
    cpu.a = 0x1B;
    SetBC(0xFFFD);
    Place({0xED, 0x79});
    StepInstruction();
    EXPECT_EQ(ay.selected, 0x0B);
}

TEST_F(EdPortTest, BlockOutputSendsToThePortOfTheDecrementedB) {
    for (uint8_t op : {0xA3, 0xB3, 0xAB, 0xBB}) {
        SetUp();
        paging.enabled = true;
        ay.selected = 0;
        // B = 0 becomes 0xFF first, so the byte goes to 0xFFFD, the AY select port.
        SetBC(0x00FD);
        cpu.hl = 0x9000;
        Poke(0x9000, {0x07});
        Place({0xED, op});
        StepInstruction();
        EXPECT_EQ(ay.selected, 7) << "ED " << std::hex << int(op);
        EXPECT_EQ(cpu.b, 0xFF);
        TearDown();
    }
}

} // namespace
