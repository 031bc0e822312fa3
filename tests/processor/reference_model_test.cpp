// The flag helpers against a plain model written from the flag rules, over every operand and
// every incoming flag state; and every opcode of every group run from scrambled states to check
// the flags it must leave alone, the refresh count and where PC ends up.
#include "prefixed_fixture.h"
#include "processor/flags.h"
#include "spectrum/bus.h"
#include "spectrum/frame_loop.h"
#include "spectrum/ports.h"

#include <cstring>
#include <random>
#include <vector>

namespace {

// Flag bits of F.
constexpr uint8_t S = 0x80, Z = 0x40, F5 = 0x20, H = 0x10, F3 = 0x08, PV = 0x04, N = 0x02, C = 0x01;

uint8_t Bit(bool condition, uint8_t flag) {
    return condition ? flag : 0;
}
// Only the low byte is counted, so wider sums may be passed in; zero has no set bits and counts as
// even.
bool Even(unsigned v) {
    return __builtin_popcount(v & 0xFF) % 2 == 0;
}
// S, Z, 5 and 3 of an 8-bit result.
uint8_t Sz53(unsigned r) {
    // The mask comes first so that a result of 0x100 counts as zero and sets Z.
    r &= 0xFF;
    return uint8_t((r & (S | F5 | F3)) | Bit(r == 0, Z));
}
// Keeps the flags in keep from f and takes the rest from computed.
uint8_t Merge(uint8_t f, uint8_t keep, uint8_t computed) {
    // Bits of computed that lie in keep are dropped, so callers need not clear them: the old flag
    // wins wherever keep is set.
    return uint8_t((f & keep) | (computed & ~keep));
}

// One result type for byte and word helpers, which is why value is wider than either. The
// defaulted comparison lets ASSERT_EQ check result and flags together, and the stream operator
// prints both when they differ.
struct Outcome {
    unsigned value;
    uint8_t flags;
    bool operator==(const Outcome&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << "value " << o.value << " flags " << int(o.flags);
}

Outcome ModelLogic(int kind, unsigned a, unsigned n) {
    unsigned r = kind == 0 ? (a & n) : kind == 1 ? (a ^ n) : (a | n);
    // H is set by AND alone; N and C have no term, so all three operations must leave them clear.
    return {r, uint8_t(Sz53(r) | Bit(kind == 0, H) | Bit(Even(r), PV))};
}

// C is taken from f, since INC and DEC leave it alone. INC of 0x7F gives 0x80 with S, H and PV
// set; DEC of 0 wraps to 0xFF through the mask, with H set.
Outcome ModelIncDec(bool decrement, unsigned v, uint8_t f) {
    unsigned r = (decrement ? v - 1 : v + 1) & 0xFF;
    bool half = decrement ? (v & 0x0F) == 0 : (v & 0x0F) == 0x0F;
    bool overflow = decrement ? v == 0x80 : v == 0x7F;
    return {r,
            Merge(f, C, uint8_t(Sz53(r) | Bit(half, H) | Bit(overflow, PV) | Bit(decrement, N)))};
}

// Worked example: a = 0x9A with no flags set needs a correction of 0x66, the sum 0x100 wraps to 0,
// and the flags are Z, H, PV and C, or 0x55.
Outcome ModelDaa(unsigned a, uint8_t f) {
    bool high = (a & 0x0F) > 9;
    unsigned correction = (f & H) || high ? 6 : 0;
    // Without C set, the two range tests together mean a > 0x9F or 0x9A to 0x9F, which is the same
    // as a > 0x99. The carry worked out below is therefore set exactly when 0x60 was applied.
    if ((f & C) || a > 0x9F || (a > 0x8F && high)) correction |= 0x60;
    bool subtract = f & N;
    unsigned r = (subtract ? a - correction : a + correction) & 0xFF;
    // The casts to int matter: an unsigned difference could never be below zero, and the half
    // borrow would be lost.
    bool half = subtract ? int(a & 0x0F) - int(correction & 0x0F) < 0
                         : (a & 0x0F) + (correction & 0x0F) > 0x0F;
    bool carry = (f & C) || a > 0x99;
    return {r,
            uint8_t(Sz53(r) | Bit(half, H) | Bit(Even(r), PV) | Bit(subtract, N) | Bit(carry, C))};
}

// CPL, SCF, CCF and the four accumulator rotates, numbered in that order.
Outcome ModelAccumulator(int kind, unsigned a, uint8_t f) {
    bool c = f & C;
    unsigned r = a;
    uint8_t computed = 0;
    switch (kind) {
    case 0:
        r = ~a & 0xFF;
        computed = H | N | Bit(c, C);
        break;
    case 1: computed = C; break;
    // CCF moves the old carry into H before inverting it, so exactly one of H and C ends up set.
    case 2: computed = uint8_t(Bit(c, H) | Bit(!c, C)); break;
    case 3:
        r = ((a << 1) | (a >> 7)) & 0xFF;
        computed = Bit(a & 0x80, C);
        break;
    case 4:
        r = (a >> 1) | ((a & 1) << 7);
        computed = Bit(a & 1, C);
        break;
    case 5:
        r = ((a << 1) | (c ? 1 : 0)) & 0xFF;
        computed = Bit(a & 0x80, C);
        break;
    case 6:
        r = (a >> 1) | (c ? 0x80 : 0);
        computed = Bit(a & 1, C);
        break;
    }
    // Bits 5 and 3 come from A as it stands afterwards, which for SCF and CCF is the unchanged A.
    // The rotates add neither H nor N, so the merge below clears both.
    computed |= uint8_t(r & (F5 | F3));
    return {r, Merge(f, S | Z | PV, computed)};
}

// RLC, RRC, RL, RR, SLA, SRA, SLL, SRL in their CB order.
Outcome ModelShift(int kind, unsigned v, uint8_t f) {
    // C is bit 0 of F, so c is 0 or 1 and can be shifted straight into the result.
    unsigned c = f & C;
    unsigned r = 0;
    // Even kinds shift left and lose bit 7, odd kinds shift right and lose bit 0; that lost bit
    // becomes the new carry.
    bool out = kind % 2 == 0 ? (v & 0x80) != 0 : (v & 1) != 0;
    switch (kind) {
    case 0: r = (v << 1) | (v >> 7); break;
    case 1: r = (v >> 1) | (v << 7); break;
    case 2: r = (v << 1) | c; break;
    case 3: r = (v >> 1) | (c << 7); break;
    case 4: r = v << 1; break;
    case 5: r = (v & 0x80) | (v >> 1); break;
    // SLL feeds a 1 into bit 0, unlike SLA: 0x80 becomes 0x01 with carry set, where SLA gives 0.
    case 6: r = (v << 1) | 1; break;
    case 7: r = v >> 1; break;
    }
    // Left shifts, and the v << 7 of RRC, leave bits above the byte that must go before the result
    // is compared.
    r &= 0xFF;
    return {r, uint8_t(Sz53(r) | Bit(Even(r), PV) | Bit(out, C))};
}

// BIT produces no result, so value is a dummy 0 and the caller compares only flags. PV follows Z,
// S appears only when bit 7 is both tested and set, and bits 5 and 3 are copied from the tested
// value.
Outcome ModelBit(unsigned mask, unsigned value, uint8_t f) {
    bool set = mask & value;
    return {0, Merge(f, C,
                     uint8_t(Bit(set && mask == 0x80, S) | Bit(!set, Z) | (value & (F5 | F3)) | H |
                             Bit(!set, PV)))};
}

// ADD, ADC and SBC on 16 bits, numbered in that order.
Outcome ModelWord(int kind, unsigned x, unsigned y, uint8_t f) {
    unsigned c = kind == 0 ? 0 : (f & C);
    bool subtract = kind == 2;
    // The full result is kept signed and unwrapped, so that a borrow shows as a negative number
    // and a carry as one above 0xFFFF.
    int full = subtract ? int(x) - int(y) - int(c) : int(x + y + c);
    unsigned r = unsigned(full) & 0xFFFF;
    bool half = subtract ? int(x & 0x0FFF) - int(y & 0x0FFF) - int(c) < 0
                         : (x & 0x0FFF) + (y & 0x0FFF) + c > 0x0FFF;
    // Subtraction overflows when the operands' signs differ and the result's sign differs from x;
    // addition when the operands' signs agree and the result's does not. Adding 1 to 0x7FFF gives
    // 0x8000, which sets both PV and H.
    bool overflow = subtract ? ((x ^ y) & 0x8000) && ((x ^ r) & 0x8000)
                             : !((x ^ y) & 0x8000) && ((x ^ r) & 0x8000);
    uint8_t computed =
        uint8_t(((r >> 8) & (S | F5 | F3)) | Bit(r == 0, Z) | Bit(half, H) | Bit(overflow, PV) |
                Bit(subtract, N) | Bit(full < 0 || full > 0xFFFF, C));
    // ADD leaves S, Z and PV as they were, whereas ADC and SBC set every flag, with Z judged on
    // all 16 bits.
    return {r, kind == 0 ? Merge(f, S | Z | PV, computed) : computed};
}

// Loads F, runs the operation and reads F back. Nothing else may touch the flags in between, so
// results leave through variables the lambda captures by reference.
uint8_t FlagsAfter(uint8_t in, auto&& operation) {
    SetFlagsByte(in);
    operation();
    return GetFlagsByte();
}

class ReferenceModelTest : public PrefixedTest {};

} // namespace

TEST_F(ReferenceModelTest, ByteHelpersMatchTheModelForEveryOperandAndFlagState) {
    // The order in these three tables must match the kind numbers of ModelShift, ModelLogic and
    // ModelAccumulator, because one index selects both helper and model.
    uint8_t (*const shifts[8])(uint8_t) = {OpRlc, OpRrc, OpRl, OpRr, OpSla, OpSra, OpSll, OpSrl};
    void (*const logic[3])(uint8_t) = {OpAnd, OpXor, OpOr};
    void (*const accumulator[7])() = {OpCpl, OpScf, OpCcf, OpRlca, OpRrca, OpRla, OpRra};
    for (unsigned v = 0; v < 256; ++v)
        for (unsigned fi = 0; fi < 256; ++fi) {
            uint8_t f = uint8_t(fi);
            SCOPED_TRACE(testing::Message() << "v=" << v << " f=" << fi);
            uint8_t r = 0;
            for (bool decrement : {false, true}) {
                // The call is a statement of its own because it also assigns r; inside the braces
                // of Outcome, r would be read before the lambda had run.
                uint8_t flags =
                    FlagsAfter(f, [&] { r = decrement ? OpDec(uint8_t(v)) : OpInc(uint8_t(v)); });
                ASSERT_EQ((Outcome{r, flags}), ModelIncDec(decrement, v, f)) << decrement;
            }
            for (int kind = 0; kind < 8; ++kind) {
                uint8_t flags = FlagsAfter(f, [&] { r = shifts[kind](uint8_t(v)); });
                ASSERT_EQ((Outcome{r, flags}), ModelShift(kind, v, f)) << "shift " << kind;
            }
            for (int kind = 0; kind < 7; ++kind) {
                // These helpers work on A in place, so it is reloaded before each one.
                cpu.a = uint8_t(v);
                uint8_t flags = FlagsAfter(f, accumulator[kind]);
                ASSERT_EQ((Outcome{cpu.a, flags}), ModelAccumulator(kind, v, f)) << "acc " << kind;
            }
            cpu.a = uint8_t(v);
            uint8_t flags = FlagsAfter(f, OpDaa);
            ASSERT_EQ((Outcome{cpu.a, flags}), ModelDaa(v, f));
            for (int b = 0; b < 8; ++b) {
                flags = FlagsAfter(f, [&] { OpBit(uint8_t(1 << b), uint8_t(v)); });
                ASSERT_EQ(flags, ModelBit(1u << b, v, f).flags) << "bit " << b;
            }
            // Here fi serves as the second operand; the incoming flags are all set.
            for (int kind = 0; kind < 3; ++kind) {
                cpu.a = uint8_t(v);
                flags = FlagsAfter(0xFF, [&] { logic[kind](uint8_t(fi)); });
                ASSERT_EQ((Outcome{cpu.a, flags}), ModelLogic(kind, v, fi)) << "logic " << kind;
            }
        }
}

TEST_F(ReferenceModelTest, WordHelpersMatchTheModel) {
    // Every value whose low twelve bits or top bits sit at a boundary, crossed with each other.
    std::vector<unsigned> values;
    // This gives 24 boundary values; with the 40 random ones below, 64 by 64 pairs are run under
    // six flag states.
    for (unsigned top : {0x0000u, 0x7000u, 0x8000u, 0xF000u})
        for (unsigned low : {0x000u, 0x001u, 0x7FFu, 0x800u, 0xFFEu, 0xFFFu})
            values.push_back(top | low);
    // The fixed seed makes a failing pair come up again on the next run.
    std::mt19937 random(12345);
    for (int i = 0; i < 40; ++i)
        values.push_back(random() & 0xFFFF);
    // ADD is called separately, so this table starts at kind 1 and is indexed with kind - 1.
    uint16_t (*const helpers[2])(uint16_t, uint16_t) = {OpAdc16, OpSbc16};
    for (unsigned x : values)
        for (unsigned y : values)
            for (uint8_t f : {0x00, 0x01, 0xFE, 0xFF, 0x28, 0xD7}) {
                SCOPED_TRACE(testing::Message() << "x=" << x << " y=" << y << " f=" << int(f));
                uint16_t r = 0;
                uint8_t flags = FlagsAfter(f, [&] { r = OpAdd16(uint16_t(x), uint16_t(y)); });
                ASSERT_EQ((Outcome{r, flags}), ModelWord(0, x, y, f));
                for (int kind = 1; kind < 3; ++kind) {
                    flags = FlagsAfter(f, [&] { r = helpers[kind - 1](uint16_t(x), uint16_t(y)); });
                    ASSERT_EQ((Outcome{r, flags}), ModelWord(kind, x, y, f)) << kind;
                }
            }
}

TEST_F(ReferenceModelTest, DigitRotatesMatchTheModelForEveryPair) {
    cpu.hl = 0x9000;
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned m = 0; m < 256; ++m)
            for (bool left : {false, true}) {
                Poke(0x9000, {uint8_t(m)});
                cpu.a = uint8_t(a);
                // Carry goes in as the inverse of A's bit 0 and every other flag goes in set. The
                // check thus shows that carry is preserved and that H and N are cleared.
                uint8_t flags = FlagsAfter(uint8_t(0xFF ^ (a & 0x01)),
                                           [&] { RotateDigits<SimplifiedBus>(left); });
                // Three nibbles rotate while A's high one stays. With A = 0x7A and memory 0x31,
                // left gives memory 0x1A and A = 0x73; right gives memory 0xA3 and A = 0x71.
                unsigned memory =
                    left ? ((m << 4) | (a & 0x0F)) & 0xFF : ((a << 4) | (m >> 4)) & 0xFF;
                unsigned newA = (a & 0xF0) | (left ? m >> 4 : m & 0x0F);
                ASSERT_EQ(Peek(0x9000), memory) << a << " " << m << " " << left;
                ASSERT_EQ(cpu.a, newA) << a << " " << m << " " << left;
                ASSERT_EQ(flags, uint8_t(Sz53(newA) | Bit(Even(newA), PV) | ((a & 0x01) ^ 1)))
                    << a << " " << m << " " << left;
            }
}

namespace {

// The flags each opcode may change; every other flag must come through untouched.
uint8_t ChangedByUnprefixed(int op) {
    if (op >= 0x80 && op < 0xC0) return 0xFF;
    if ((op & 0xC7) == 0xC6) return 0xFF; // ALU with n
    if (op < 0x40) {
        if ((op & 0x06) == 0x04) return 0xFE;   // INC r, DEC r
        // 0x3B is F5, H, F3, N and C, so S, Z and PV must survive.
        if ((op & 0x0F) == 0x09) return 0x3B;   // ADD HL,rr
        // DAA and CPL also match the mask of the rotates below, so they have to be picked out
        // first.
        if (op == 0x27) return 0xFF;            // DAA
        if (op == 0x2F) return F5 | H | F3 | N; // CPL
        if ((op & 0xC7) == 0x07) return 0x3B;   // rotates, SCF, CCF
    }
    return 0;
}

uint8_t ChangedByCB(int op) {
    if (op < 0x40) return 0xFF;
    // BIT may change all but C; RES and SET, from 0x80 up, change nothing.
    if (op < 0x80) return 0xFE;
    return 0;
}

uint8_t ChangedByED(int op) {
    if (op >= 0x40 && op < 0x80) {
        switch (op & 0x07) {
        case 0: return 0xFE; // IN r,(C)
        case 2: return 0xFF; // ADC, SBC HL,rr
        case 4: return 0xFF; // NEG
        case 7: return (op == 0x57 || op == 0x5F || op == 0x67 || op == 0x6F) ? 0xFE : 0;
        default: return 0;
        }
    }
    // The mask leaves bits 4, 3, 1 and 0 free, so this matches A0-A3, A8-AB, B0-B3 and B8-BB; the
    // low two bits then tell the families apart.
    if ((op & 0xE4) == 0xA0) {
        switch (op & 0x03) {
        case 0: return H | PV | N; // LDI and its family
        case 1: return 0xFE;       // CPI and its family
        default: return Z | N;     // INI, OUTI and their families
        }
    }
    return 0;
}

uint8_t ChangedByIndexed(int op) {
    if ((op & 0x0F) == 0x09 && op < 0x40) return 0x3B; // ADD IX,rr
    if (op == 0x24 || op == 0x25 || op == 0x2C || op == 0x2D || op == 0x34 || op == 0x35)
        return 0xFE;
    // Only operands 4 to 6 involve the index register. Other ALU opcodes get 0 although their
    // plain forms set flags, because a single step then covers just the prefix.
    if (op >= 0x80 && op < 0xC0 && (op & 0x07) >= 4 && (op & 0x07) <= 6) return 0xFF;
    return 0;
}

// Bytes taken by an unprefixed instruction whose PC does not jump.
int LengthOfUnprefixed(int op) {
    // Jumps, calls, returns and RST are not told apart here and fall through to 1; the PC test
    // replaces the length for them.
    if ((op & 0xCF) == 0x01 || op == 0x22 || op == 0x2A || op == 0x32 || op == 0x3A) return 3;
    if ((op & 0xC7) == 0x06 || (op & 0xC7) == 0xC6 || op == 0xD3 || op == 0xDB) return 2;
    if (op == 0x10 || op == 0x18 || (op & 0xE7) == 0x20) return 2; // displacement 0
    return 1;
}

// Bytes taken by DD op, prefix included; 0 where PC jumps.
int LengthOfIndexed(int op) {
    switch (op) {
    case 0x21:
    case 0x22:
    case 0x2A:
    case 0x36: return 4;
    case 0x26:
    case 0x2E:
    case 0x34:
    case 0x35: return 3;
    case 0xE9: return 0;
    default: break;
    }
    // This must come before the next test, whose range and low bits would also accept 0x76.
    if (op == 0x76) return 2;                                    // reported
    if ((op >= 0x40 && op < 0xC0) && (op & 0x07) == 6) return 3; // r,(IX+d) and ALU (IX+d)
    if (op >= 0x70 && op < 0x78) return 3;                       // (IX+d),r
    return 2;
}

class OpcodeSweepTest : public PrefixedTest {
  protected:
    // Seeded once per test and never restarted by Scramble, so each scramble differs yet the whole
    // sequence repeats from run to run.
    std::mt19937 random{2024};

    // Random registers and RAM; C addresses the keyboard port so that no output pages memory.
    void Scramble(uint8_t flags) {
        SetUp();
        frameClock.tstateCounter = -1000; // a HALT runs 250 steps
        for (int bank : {5, 1, 2})
            for (size_t offset = 0; offset < sizeof memory.banks[bank]; offset += 4) {
                uint32_t word = random();
                std::memcpy(&memory.banks[bank][offset], &word, 4);
            }
        cpu.a = uint8_t(random());
        SetBC(uint16_t(random() << 8 | 0xFE));
        cpu.de = uint16_t(random());
        cpu.hl = uint16_t(random());
        cpu.ix = uint16_t(random());
        cpu.iy = uint16_t(random());
        cpu.sp = 0xC100;
        cpu.altAF = uint16_t(random() << 8 | flags); // EX AF,AF' then brings the same F back
        SetFlagsByte(flags);
    }
    // Places the bytes at origin, runs one step and checks the flags outside changeable.
    void RunAndCheckFlags(std::initializer_list<uint8_t> bytes, uint8_t changeable,
                          const char* group, int op) {
        // Both states are needed: a flag wrongly set shows only when it starts clear, and one
        // wrongly cleared only when it starts set.
        for (uint8_t flags : {0x00, 0xFF}) {
            Scramble(flags);
            Place(bytes);
            StepInstruction();
            // The XOR leaves the flags that changed, and any outside changeable fails. A flag that
            // may change but does not is accepted.
            EXPECT_EQ((GetFlagsByte() ^ flags) & ~changeable, 0)
                << group << " " << std::hex << op << " from flags " << int(flags);
        }
    }
};

} // namespace

TEST_F(OpcodeSweepTest, EveryOpcodeLeavesTheFlagsItDoesNotSet) {
    for (int op = 0; op < 256; ++op) {
        if (op == 0xCB || op == 0xDD || op == 0xED || op == 0xFD) continue;
        uint8_t changeable = ChangedByUnprefixed(op);
        if (op == 0xF1) changeable = 0xFF; // POP AF loads them
        RunAndCheckFlags({uint8_t(op), 0x00, 0x90}, changeable, "", op);
        RunAndCheckFlags({0xCB, uint8_t(op)}, ChangedByCB(op), "CB", op);
        RunAndCheckFlags({0xED, uint8_t(op), 0x00, 0x90}, ChangedByED(op), "ED", op);
        for (uint8_t prefix : {0xDD, 0xFD})
            if (op != 0xCB)
                RunAndCheckFlags({prefix, uint8_t(op), 0x00, 0x90}, ChangedByIndexed(op), "DD/FD",
                                 op);
        // In this form the displacement, here 0, comes before the final opcode byte.
        RunAndCheckFlags({0xDD, 0xCB, 0x00, uint8_t(op)}, ChangedByCB(op), "DD CB", op);
    }
}

TEST_F(OpcodeSweepTest, UnprefixedOpcodesEndOnTheNextInstruction) {
    for (int op = 0; op < 256; ++op) {
        if (op == 0xCB || op == 0xDD || op == 0xED || op == 0xFD) continue;
        for (bool flagsSet : {false, true}) {
            Scramble(flagsSet ? 0xFF : 0x00);
            // The word 0xA000, low byte first, is where a return lands; the operand bytes below
            // make 0x9000 the target of jumps and calls, so the two cannot be confused.
            Poke(cpu.sp, {0x00, 0xA0});
            Place({uint8_t(op), 0x00, 0x90});
            // Saved before the step, as it is the expected PC for opcode 0xE9.
            uint16_t hl = cpu.hl;
            uint32_t refresh = cpu.rLow;
            StepInstruction();

            uint16_t expected = uint16_t(origin + LengthOfUnprefixed(op));
            bool taken = false;
            switch (op & 0xC7) {
            case 0xC0:
                taken = true;
                expected = 0xA000;
                break; // RET cc
            case 0xC2:
            case 0xC4:
                taken = true;
                expected = 0x9000;
                break;                                        // JP cc, CALL cc
            // The target is encoded in bits 5 to 3: opcode 0xDF goes to 0x18.
            case 0xC7: expected = uint16_t(op & 0x38); break; // RST
            default: break;
            }
            if (taken) {
                // Bit 3 tells whether the condition wants its flag set. As all flags are equal,
                // which flag it names does not matter: 0xCA (JP Z) has bit 3 set and jumps only in
                // the pass with flags set.
                bool condition = ((op >> 3) & 1) == flagsSet; // every flag the same here
                if (!condition) expected = uint16_t(origin + ((op & 0x07) == 0 ? 1 : 3));
            }
            if (op == 0xC3 || op == 0xCD) expected = 0x9000;
            if (op == 0xC9) expected = 0xA000;
            if (op == 0xE9) expected = hl;
            EXPECT_EQ(cpu.pc, expected) << std::hex << op << " flags " << flagsSet;
            // HALT repeats 4 T-state fetches until the counter climbs from -1000 to 0, hence 250
            // refreshes; anything else fetches one opcode.
            EXPECT_EQ(cpu.rLow - refresh, op == 0x76 ? 250u : 1u) << std::hex << op;
        }
    }
}

TEST_F(OpcodeSweepTest, IndexedOpcodesEndOnTheNextInstruction) {
    for (int op = 0; op < 256; ++op) {
        if (op == 0xCB) continue;
        Scramble(0x00);
        Poke(cpu.sp, {0x00, 0xA0});
        Place({0xDD, uint8_t(op), 0x00, 0x90});
        uint16_t ix = cpu.ix;
        int32_t t = StepInstruction();
        // Four T-states mean that only the prefix ran, leaving PC on the opcode after it; an
        // instruction using IX takes longer because it fetches two opcode bytes.
        uint16_t expected = t == 4 ? uint16_t(origin + 1) : uint16_t(origin + LengthOfIndexed(op));
        if (op == 0xE9) expected = ix;
        EXPECT_EQ(cpu.pc, expected) << "DD " << std::hex << op;
    }
}
