// DD- and FD-prefixed instructions on cpuIndex, which holds IX or IY for the one instruction.
#include "platform/platform.h"
#include "processor/execute.h"
#include "processor/flags.h"
#include "processor/memory.h"

#include <array>
#include <string>

namespace {

// Second bytes the index prefix does not change: the prefix costs 4 T-states and the byte is
// handed back to the main loop to run as an ordinary instruction.
constexpr std::array<bool, 256> BuildPrefixAloneSet() {
    // Each pair holds a first and a last byte, both included, so {0x5F, 0x5F} marks a single one.
    // A byte left out needs a case in ExecuteIndexed or it ends in the unknown report: 0x09 falls
    // between the first two pairs because ADD HL,BC becomes ADD IX,BC under the prefix.
    constexpr uint8_t ranges[][2] = {
        {0x00, 0x08}, {0x0A, 0x18}, {0x1A, 0x20}, {0x27, 0x28}, {0x2F, 0x33}, {0x37, 0x38},
        {0x3A, 0x43}, {0x47, 0x4B}, {0x4F, 0x53}, {0x57, 0x5B}, {0x5F, 0x5F}, {0x78, 0x7B},
        {0x7F, 0x83}, {0x87, 0x8B}, {0x8F, 0x93}, {0x97, 0x9B}, {0x9F, 0xA3}, {0xA7, 0xAB},
        {0xAF, 0xB3}, {0xB7, 0xBB}, {0xBF, 0xCA}, {0xCC, 0xE0}, {0xE2, 0xE2}, {0xE4, 0xE4},
        {0xE6, 0xE8}, {0xEA, 0xF8},
    };
    std::array<bool, 256> set{};
    for (const auto& range : ranges)
        for (int op = range[0]; op <= range[1]; ++op)
            set[op] = true;
    return set;
}

constexpr std::array<bool, 256> prefixAloneSet = BuildPrefixAloneSet();

// Moves PC past the displacement as well as reading the data, so an instruction may call it only
// once.
uint8_t ReadIndexed() {
    return ReadByte(IndexedAddress());
}

int32_t ExecuteIndexedBit() {
    // The displacement precedes the operation byte here, so the address has to be formed before op
    // is fetched.
    uint16_t address = IndexedAddress();
    uint8_t op = FetchByte();
    ExecuteIndexedCB(op, address);
    // The top two bits of op choose the time. 0x46 AND 0xC0 is 0x40, a BIT, which only reads
    // memory and takes 20 T-states; rotates, RES and SET, such as 0xC6, also write the result back
    // and take 23.
    return (op & 0xC0) == 0x40 ? 20 : 23;
}

// Both numbers are shown in decimal, and PC already stands past the second byte: DD 76 at 0x8000
// is reported as 118 at 32770.
int32_t ReportUnknown(uint8_t op) {
    currentPlatform->ShowMessage("Unknown ID instruction " + std::to_string(op) + " at " +
                                     std::to_string(cpuPC),
                                 MessageIcon::None);
    return 0;
}

} // namespace

// Nothing here copies IX or IY, so the caller has to load cpuIndex beforehand and store it back
// afterwards. The T-states returned by the cases below include the prefix: LD IX,nn gives 14 where
// LD HL,nn takes 10.
int32_t ExecuteIndexed() {
    // The second byte is an opcode fetch, which advances R on the chip. Displacements and
    // immediates do not, so the count is made once here and not at the later fetches.
    ++cpuRLow;
    uint8_t op = FetchByte();
    if (prefixAloneSet[op]) {
        // The byte is counted again when the main loop fetches it.
        cpuPC = uint16_t(cpuPC - 1);
        --cpuRLow;
        // Pays for the prefix alone; after DD 47 the main loop still runs LD B,A and adds that
        // instruction's own time.
        return 4;
    }
    switch (op) {
    case 0x09: cpuIndex = OpAdd16(cpuIndex, GetBC()); return 15;
    case 0x19: cpuIndex = OpAdd16(cpuIndex, cpuDE); return 15;
    // The prefix replaces HL on both sides, so this doubles the index and HL takes no part.
    case 0x29: cpuIndex = OpAdd16(cpuIndex, cpuIndex); return 15;
    case 0x39: cpuIndex = OpAdd16(cpuIndex, cpuSP); return 15;

    case 0x21: cpuIndex = FetchWord(); return 14;
    case 0x22: WriteWord(FetchWord(), cpuIndex); return 20;
    case 0x2A: cpuIndex = ReadWord(FetchWord()); return 20;
    case 0x23: cpuIndex = IncWord(cpuIndex); return 10;
    case 0x2B: cpuIndex = DecWord(cpuIndex); return 10;

    case 0x24: SetIndexHigh(OpInc(GetIndexHigh())); return 9;
    case 0x2C: SetIndexLow(OpInc(GetIndexLow())); return 9;
    case 0x25: SetIndexHigh(OpDec(GetIndexHigh())); return 9;
    case 0x2D: SetIndexLow(OpDec(GetIndexLow())); return 9;
    case 0x26: SetIndexHigh(FetchByte()); return 11;
    case 0x2E: SetIndexLow(FetchByte()); return 11;

    case 0x34: {
        // The address is kept for both accesses because IndexedAddress consumes the displacement;
        // a second call would take the next instruction's first byte for d.
        uint16_t address = IndexedAddress();
        WriteByte(address, OpInc(ReadByte(address)));
        return 23;
    }
    case 0x35: {
        uint16_t address = IndexedAddress();
        WriteByte(address, OpDec(ReadByte(address)));
        return 23;
    }
    case 0x36: {
        uint16_t address = IndexedAddress(); // d comes before n
        // C++ leaves the order of argument evaluation open, so forming the address inside this
        // call could read n as the displacement. With IX = 0x4000, DD 36 05 2A stores 0x2A at
        // 0x4005.
        WriteByte(address, FetchByte());
        return 19;
    }

    case 0x44: cpuB = GetIndexHigh(); return 9;
    case 0x4C: cpuC = GetIndexHigh(); return 9;
    case 0x54: SetD(GetIndexHigh()); return 9;
    case 0x5C: SetE(GetIndexHigh()); return 9;
    case 0x7C: cpuA = GetIndexHigh(); return 9;
    case 0x45: cpuB = GetIndexLow(); return 9;
    case 0x4D: cpuC = GetIndexLow(); return 9;
    case 0x55: SetD(GetIndexLow()); return 9;
    case 0x5D: SetE(GetIndexLow()); return 9;
    case 0x7D: cpuA = GetIndexLow(); return 9;

    case 0x60: SetIndexHigh(cpuB); return 9;
    case 0x61: SetIndexHigh(cpuC); return 9;
    case 0x62: SetIndexHigh(GetD()); return 9;
    case 0x63: SetIndexHigh(GetE()); return 9;
    case 0x64: return 9;
    case 0x65: SetIndexHigh(GetIndexLow()); return 9;
    case 0x67: SetIndexHigh(cpuA); return 9;
    case 0x68: SetIndexLow(cpuB); return 9;
    case 0x69: SetIndexLow(cpuC); return 9;
    case 0x6A: SetIndexLow(GetD()); return 9;
    case 0x6B: SetIndexLow(GetE()); return 9;
    case 0x6C: SetIndexLow(GetIndexHigh()); return 9;
    case 0x6D: return 9;
    case 0x6F: SetIndexLow(cpuA); return 9;

    // H and L in the (IX+d) forms are the real H and L.
    case 0x46: cpuB = ReadIndexed(); return 19;
    case 0x4E: cpuC = ReadIndexed(); return 19;
    case 0x56: SetD(ReadIndexed()); return 19;
    case 0x5E: SetE(ReadIndexed()); return 19;
    case 0x66: SetH(ReadIndexed()); return 19;
    case 0x6E: SetL(ReadIndexed()); return 19;
    case 0x7E: cpuA = ReadIndexed(); return 19;
    case 0x70: WriteByte(IndexedAddress(), cpuB); return 19;
    case 0x71: WriteByte(IndexedAddress(), cpuC); return 19;
    case 0x72: WriteByte(IndexedAddress(), GetD()); return 19;
    case 0x73: WriteByte(IndexedAddress(), GetE()); return 19;
    case 0x74: WriteByte(IndexedAddress(), GetH()); return 19;
    case 0x75: WriteByte(IndexedAddress(), GetL()); return 19;
    case 0x77: WriteByte(IndexedAddress(), cpuA); return 19;

    case 0x84: OpAdd(GetIndexHigh()); return 9;
    case 0x85: OpAdd(GetIndexLow()); return 9;
    case 0x86: OpAdd(ReadIndexed()); return 19;
    case 0x8C: OpAdc(GetIndexHigh()); return 9;
    case 0x8D: OpAdc(GetIndexLow()); return 9;
    case 0x8E: OpAdc(ReadIndexed()); return 19;
    case 0x94: OpSub(GetIndexHigh()); return 9;
    case 0x95: OpSub(GetIndexLow()); return 9;
    case 0x96: OpSub(ReadIndexed()); return 19;
    case 0x9C: OpSbc(GetIndexHigh()); return 9;
    case 0x9D: OpSbc(GetIndexLow()); return 9;
    case 0x9E: OpSbc(ReadIndexed()); return 19;
    case 0xA4: OpAnd(GetIndexHigh()); return 9;
    case 0xA5: OpAnd(GetIndexLow()); return 9;
    case 0xA6: OpAnd(ReadIndexed()); return 19;
    case 0xAC: OpXor(GetIndexHigh()); return 9;
    case 0xAD: OpXor(GetIndexLow()); return 9;
    case 0xAE: OpXor(ReadIndexed()); return 19;
    case 0xB4: OpOr(GetIndexHigh()); return 9;
    case 0xB5: OpOr(GetIndexLow()); return 9;
    case 0xB6: OpOr(ReadIndexed()); return 19;
    case 0xBC: OpCp(GetIndexHigh()); return 9;
    case 0xBD: OpCp(GetIndexLow()); return 9;
    case 0xBE: OpCp(ReadIndexed()); return 19;

    case 0xCB: return ExecuteIndexedBit();

    case 0xE1: cpuIndex = PopWord(); return 14;
    case 0xE3: {
        // The old index must be saved before the load overwrites it. SP itself does not move, so
        // both accesses use the same two stack bytes.
        uint16_t old = cpuIndex;
        cpuIndex = ReadWord(cpuSP);
        WriteWord(cpuSP, old);
        return 23;
    }
    case 0xE5: PushWord(cpuIndex); return 15;
    // Jumps to the index value itself; despite the usual spelling JP (IX), no memory is read.
    case 0xE9: cpuPC = cpuIndex; return 8;
    case 0xF9: cpuSP = cpuIndex; return 10;

    default:
        // Only 76 and FA-FF are left here.
        return ReportUnknown(op);
    }
}
