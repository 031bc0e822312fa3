#include "cpu_fixture.h"
#include "spectrum/frame_loop.h"

// A small program run end to end: a bubble sort, a sum and rotating-XOR checksum, an 8 x 8 bit
// shift-and-add multiply and a BCD addition.
namespace {
class ProgramTest : public CpuTest {};

// clang-format off
const std::initializer_list<uint8_t> mainProgram = {
    0x31, 0x00, 0xF0,  // 8000 LD SP,0xF000
    0x21, 0x00, 0x90,  // 8003 LD HL,0x9000
    0x06, 0x08,        // 8006 LD B,8
    0xCD, 0x40, 0x80,  // 8008 CALL sort
    0x21, 0x00, 0x90,  // 800B LD HL,0x9000
    0x06, 0x08,        // 800E LD B,8
    0xCD, 0x60, 0x80,  // 8010 CALL checksum
    0x32, 0x10, 0x90,  // 8013 LD (0x9010),A
    0x7A,              // 8016 LD A,D
    0x32, 0x11, 0x90,  // 8017 LD (0x9011),A
    0x3E, 0x0D,        // 801A LD A,13
    0x1E, 0x0B,        // 801C LD E,11
    0xCD, 0x80, 0x80,  // 801E CALL multiply
    0x22, 0x12, 0x90,  // 8021 LD (0x9012),HL
    0x3E, 0x45,        // 8024 LD A,0x45
    0xC6, 0x38,        // 8026 ADD A,0x38
    0x27,              // 8028 DAA
    0x32, 0x14, 0x90,  // 8029 LD (0x9014),A
    0x18, 0xFE,        // 802C JR 802C
};
// Sorts B bytes at HL into ascending order.
const std::initializer_list<uint8_t> sortRoutine = {
    0x05,              // 8040 DEC B
    0xC5,              // 8041 outer: PUSH BC
    0xE5,              // 8042 PUSH HL
    0x7E,              // 8043 inner: LD A,(HL)
    0x23,              // 8044 INC HL
    0xBE,              // 8045 CP (HL)
    0x38, 0x07,        // 8046 JR C,next
    0x28, 0x05,        // 8048 JR Z,next
    0x4E,              // 804A LD C,(HL)
    0x77,              // 804B LD (HL),A
    0x2B,              // 804C DEC HL
    0x71,              // 804D LD (HL),C
    0x23,              // 804E INC HL
    0x10, 0xF2,        // 804F next: DJNZ inner
    0xE1,              // 8051 POP HL
    0xC1,              // 8052 POP BC
    0x10, 0xEC,        // 8053 DJNZ outer
    0xC9,              // 8055 RET
};
// A = sum of B bytes at HL; D = XOR of them, rotated left after each byte.
const std::initializer_list<uint8_t> checksumRoutine = {
    0xAF,              // 8060 XOR A
    0x57,              // 8061 LD D,A
    0x86,              // 8062 loop: ADD A,(HL)
    0x4F,              // 8063 LD C,A
    0x7A,              // 8064 LD A,D
    0xAE,              // 8065 XOR (HL)
    0xCB, 0x07,        // 8066 RLC A
    0x57,              // 8068 LD D,A
    0x79,              // 8069 LD A,C
    0x23,              // 806A INC HL
    0x10, 0xF5,        // 806B DJNZ loop
    0xC9,              // 806D RET
};
// HL = A * E, most significant multiplier bit first.
const std::initializer_list<uint8_t> multiplyRoutine = {
    0x21, 0x00, 0x00,  // 8080 LD HL,0
    0x16, 0x00,        // 8083 LD D,0
    0x06, 0x08,        // 8085 LD B,8
    0x29,              // 8087 loop: ADD HL,HL
    0x07,              // 8088 RLCA
    0x30, 0x01,        // 8089 JR NC,skip
    0x19,              // 808B ADD HL,DE
    0x10, 0xF9,        // 808C skip: DJNZ loop
    0xC9,              // 808E RET
};
// clang-format on
} // namespace

TEST_F(ProgramTest, SortChecksumMultiplyAndBcd) {
    Poke(0x8000, mainProgram);
    Poke(0x8040, sortRoutine);
    Poke(0x8060, checksumRoutine);
    Poke(0x8080, multiplyRoutine);
    Poke(0x9000, {0x37, 0x05, 0xC2, 0x05, 0x80, 0x7F, 0x10, 0xFF});
    cpu.pc = 0x8000;
    frameClock.tstateCounter = -1000000;
    int steps = 0;
    while (cpu.pc != 0x802C && steps < 10000) {
        StepInstruction();
        ++steps;
    }
    ASSERT_EQ(cpu.pc, 0x802C);

    const uint8_t sorted[8] = {0x05, 0x05, 0x10, 0x37, 0x7F, 0x80, 0xC2, 0xFF};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ReadByte(0x9000 + i), sorted[i]) << i;
    EXPECT_EQ(ReadByte(0x9010), 0x11); // sum
    EXPECT_EQ(ReadByte(0x9011), 0x62); // rotating XOR
    EXPECT_EQ(ReadWord(0x9012), 143);  // 13 * 11
    EXPECT_EQ(ReadByte(0x9014), 0x83); // BCD 45 + 38
    EXPECT_EQ(cpu.a, 0x83);
    EXPECT_EQ(GetFlagsByte(), 0x90);
    EXPECT_EQ(GetBC(), 0x0011);
    EXPECT_EQ(cpu.de, 0x000B);
    EXPECT_EQ(cpu.hl, 0x008F);
    EXPECT_EQ(cpu.sp, 0xF000);
    EXPECT_EQ(cpu.rLow, uint32_t(steps + 8)); // one per opcode byte: eight RLC A
}
