/*
 * Executes one opcode at a time and compares the machine with an eight-entry array on which the
 * same operation is done by index. Run resets the machine, loads the operands and steps once.
 * Expect then takes the result from the global cpu and memory, resets again and applies the
 * operation to the array, so it must directly follow its Run. The expected values come from the Op
 * helpers, so what is tested is which operand is read and written, not the arithmetic.
 */
#include "cpu_fixture.h"
#include "spectrum/frame_loop.h"

#include "processor/flags.h"

// Each register-field opcode reaches the operand its field names: the 8 x 8 loads, the ALU
// group, INC, DEC and LD r,n, and all CB operations, checked against a field-decoded model.
namespace {
class OperandWiringTest : public CpuTest {
  protected:
    static constexpr uint16_t address = 0x9066; // H = 0x90, L = 0x66
    // Indexed by the opcode's register field: B, C, D, E, H, L, (HL), A. The values all differ, so
    // a wrong operand shows. Entries 4 and 5 must match address, or (HL) would point elsewhere.
    std::array<uint8_t, 8> initial = {0x11, 0x22, 0x33, 0x44, 0x90, 0x66, 0xA7, 0x88};

    void Load(const std::array<uint8_t, 8>& r) {
        cpu.b = r[0];
        cpu.c = r[1];
        cpu.de = uint16_t(r[2] << 8 | r[3]);
        cpu.hl = uint16_t(r[4] << 8 | r[5]);
        Poke(address, {r[6]});
        cpu.a = r[7];
    }
    // Memory is read at the fixed address, not through HL, because an opcode that changes H or L
    // would otherwise move the cell being compared.
    std::array<uint8_t, 8> Operands() const {
        return {cpu.b, cpu.c, GetD(), GetE(), GetH(), GetL(), ReadByte(address), cpu.a};
    }
    // Runs the bytes at 0x8000 from the initial operands and the given flags.
    void Run(std::initializer_list<uint8_t> bytes, uint8_t flags) {
        SetUp();
        Load(initial);
        Poke(0x8000, bytes);
        SetFlagsByte(flags);
        StepInstruction();
    }
    // The helper's outcome on the model: operands and flags after applying it to one operand.
    template <typename Apply> void Expect(Apply apply, uint8_t flags, const char* what, int op) {
        // The results must be copied out before SetUp, which resets the state they live in.
        std::array<uint8_t, 8> actual = Operands();
        uint8_t actualFlags = GetFlagsByte();
        SetUp();
        std::array<uint8_t, 8> expected = initial;
        // The helpers work on the global flags, so the model starts from the same ones as the
        // opcode did.
        SetFlagsByte(flags);
        apply(expected);
        uint8_t expectedFlags = GetFlagsByte();
        EXPECT_EQ(actual, expected) << what << " " << std::hex << op;
        EXPECT_EQ(actualFlags, expectedFlags) << what << " " << std::hex << op;
    }
};
} // namespace

TEST_F(OperandWiringTest, LoadsBetweenRegisters) {
    for (int op = 0x40; op < 0x80; ++op) {
        // 0x76 is HALT, in the place where LD (HL),(HL) would be.
        if (op == 0x76) continue;
        // For 0x66, to is 4 and from is 6: LD H,(HL).
        int to = (op >> 3) & 7, from = op & 7;
        Run({uint8_t(op)}, 0x00);
        Expect([&](std::array<uint8_t, 8>& r) { r[to] = r[from]; }, 0x00, "LD", op);
    }
}

TEST_F(OperandWiringTest, AccumulatorGroupTakesTheNamedOperand) {
    // In the order of opcode bits 3-5: 0x90 gives 2, OpSub. Both carry values are run because ADC
    // and SBC take the carry in.
    void (*const helpers[8])(uint8_t) = {OpAdd, OpAdc, OpSub, OpSbc, OpAnd, OpXor, OpOr, OpCp};
    for (int op = 0x80; op < 0xC0; ++op)
        for (uint8_t flags : {0x00, 0x01}) {
            Run({uint8_t(op)}, flags);
            Expect(
                [&](std::array<uint8_t, 8>& r) {
                    // The helpers work on cpu.a, so the model's A is copied in before the call and
                    // back out after it.
                    cpu.a = r[7];
                    helpers[(op >> 3) & 7](r[op & 7]);
                    r[7] = cpu.a;
                },
                flags, "ALU", op);
        }
}

TEST_F(OperandWiringTest, IncrementDecrementAndLoadImmediate) {
    for (int field = 0; field < 8; ++field) {
        // The field sits in bits 3-5: field 6 gives 0x34, 0x35 and 0x36, the (HL) forms.
        uint8_t inc = uint8_t(0x04 | field << 3), dec = uint8_t(0x05 | field << 3);
        uint8_t load = uint8_t(0x06 | field << 3);
        Run({inc}, 0x01);
        Expect([&](std::array<uint8_t, 8>& r) { r[field] = OpInc(r[field]); }, 0x01, "INC", inc);
        Run({dec}, 0x00);
        Expect([&](std::array<uint8_t, 8>& r) { r[field] = OpDec(r[field]); }, 0x00, "DEC", dec);
        Run({load, 0x5C}, 0x00);
        Expect([&](std::array<uint8_t, 8>& r) { r[field] = 0x5C; }, 0x00, "LD n", load);
    }
}

TEST_F(OperandWiringTest, EveryCbOperation) {
    uint8_t (*const shifts[8])(uint8_t) = {OpRlc, OpRrc, OpRl, OpRr, OpSla, OpSra, OpSll, OpSrl};
    for (int op = 0; op < 256; ++op)
        for (uint8_t flags : {0x00, 0x01}) {
            Run({0xCB, uint8_t(op)}, flags);
            Expect(
                [&](std::array<uint8_t, 8>& r) {
                    // The top two bits choose the group, and the middle field is a shift kind or a
                    // bit number. 0x1E is group 0, field 3, operand 6: RR (HL). 0x7E is group 1
                    // with mask 0x80: BIT 7,(HL).
                    int operand = op & 7, field = (op >> 3) & 7;
                    uint8_t mask = uint8_t(1 << field);
                    switch (op >> 6) {
                    case 0: r[operand] = shifts[field](r[operand]); break;
                    // BIT only sets flags, so no operand is written back.
                    case 1: OpBit(mask, r[operand]); break;
                    case 2: r[operand] = OpRes(mask, r[operand]); break;
                    case 3: r[operand] = OpSet(mask, r[operand]); break;
                    }
                },
                flags, "CB", op);
        }
}
