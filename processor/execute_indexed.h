/*
 * Decodes and runs the instruction behind a DD or FD prefix, in a chip-exact or a simplified form
 * that Bus::exact selects at compile time. ExecuteIndexed fetches the second byte, sorts out bytes
 * the prefix leaves unchanged, copies the chosen index register into cpu.index, lets
 * ExecuteIndexOperation work on that copy and then stores it back. One switch thus serves both IX
 * and IY. The exact form also keeps MEMPTR, the flags-written mark and the order of bus cycles, so
 * the sequence of reads, writes and idle cycles in the helpers matters as much as their result.
 */
#pragma once
// DD- and FD-prefixed instructions on cpu.index, which holds IX or IY for the one instruction.
#include "platform/platform.h"
#include "processor/bus.h"
#include "processor/execute.h"
#include "processor/flags.h"

#include <array>
#include <string>

// Second bytes the index prefix does not change: the prefix costs 4 T-states and the byte is
// handed back to the main loop to run as an ordinary instruction.
constexpr std::array<bool, 256> BuildPrefixAloneSet() {
    // Both ends of a pair are included. Taking a byte out of these ranges also takes it out of the
    // chip's set built below, so it then needs a case in ExecuteIndexOperation for both machines.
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

inline constexpr std::array<bool, 256> prefixAloneSet = BuildPrefixAloneSet();

// On the chip HALT and FA-FF after the prefix run as well; a further DD or FD takes over from
// the prefix before it (handled apart).
constexpr std::array<bool, 256> BuildChipPrefixAloneSet() {
    std::array<bool, 256> set = BuildPrefixAloneSet();
    set[0x76] = true;
    for (int op = 0xFA; op <= 0xFF; ++op)
        set[op] = true;
    // This has to follow the loop, which has just set 0xFD; 0xDD was already set by the range 0xCC
    // to 0xE0.
    set[0xDD] = set[0xFD] = false;
    return set;
}

inline constexpr std::array<bool, 256> chipPrefixAloneSet = BuildChipPrefixAloneSet();

// Second bytes whose instruction writes F, for Q (DD CB says for itself).
constexpr std::array<bool, 256> BuildIndexedWritesFlags() {
    std::array<bool, 256> writes{};
    writes[0x09] = writes[0x19] = writes[0x29] = writes[0x39] = true;
    writes[0x24] = writes[0x25] = writes[0x2C] = writes[0x2D] = true;
    writes[0x34] = writes[0x35] = true;
    // In the arithmetic block the low three bits name the operand: 4 and 5 are the index halves
    // and 6 is the memory byte. So 0x8E (low bits 6) is marked, while 0x87 (low bits 7, the A
    // register) is not, being run as an ordinary opcode.
    for (int op = 0x80; op < 0xC0; ++op)
        writes[op] = (op & 7) == 4 || (op & 7) == 5 || (op & 7) == 6;
    return writes;
}
inline constexpr std::array<bool, 256> indexedWritesFlags = BuildIndexedWritesFlags();

template <class Bus> uint8_t ReadIndexed() {
    // The address is worked out as the argument, so the displacement fetch and its cycles come
    // before the data read.
    return ReadCycle<Bus>(IndexedAddressCycles<Bus>());
}

// d comes before n; the chip adds d while n's address is on the bus.
template <class Bus> HOT_INLINE void StoreImmediate() {
    if constexpr (Bus::exact) {
        // The displacement is signed: with the index at 0x4000, a byte of 0xFE is -2 and gives
        // 0x3FFE.
        const int8_t d = int8_t(FetchOperand<Bus>());
        const uint8_t n = FetchOperand<Bus>();
        // PC has already passed n, so PC - 1 is n's address. Only two idle T-states are needed
        // because the addition overlaps the fetch of n: 4 + 4 for the opcodes, 3 for d, 5 for n
        // and 3 for the write make the 19 returned by the caller.
        IdleCycles<Bus>(uint16_t(cpu.pc - 1), 2);
        const uint16_t address = uint16_t(cpu.index + d);
        cpu.wz = address;
        WriteCycle<Bus>(address, n);
    } else {
        uint16_t address = IndexedAddress<Bus>();
        Bus::Write(address, FetchByte<Bus>());
    }
}

template <class Bus> HOT_INLINE uint16_t ExchangeIndexWithStackTop() {
    if constexpr (Bus::exact) {
        // Wraps to 0x0000 when SP is 0xFFFF, as the cast keeps 16 bits.
        const uint16_t high = uint16_t(cpu.sp + 1);
        // The low byte is read in a statement of its own because the operands of | have no fixed
        // order, and the bus must see SP before SP + 1.
        const uint8_t low = ReadCycle<Bus>(cpu.sp);
        const uint16_t top = uint16_t(low | ReadCycle<Bus>(high) << 8);
        IdleCycles<Bus>(high, 1);
        // The writes go in the opposite order to the reads, high byte first. They still need the
        // old index, which is why the new value is returned for the caller to assign and not
        // stored here.
        WriteCycle<Bus>(high, GetIndexHigh());
        WriteCycle<Bus>(cpu.sp, GetIndexLow());
        IdleCycles<Bus>(cpu.sp, 2);
        cpu.wz = top;
        return top;
    } else {
        uint16_t old = cpu.index;
        uint16_t top = ReadWord<Bus>(cpu.sp);
        WriteWord<Bus>(cpu.sp, old);
        return top;
    }
}

// DD CB d op: neither d nor op is an opcode fetch; the chip adds d while op's address is on
// the bus.
template <class Bus> int32_t ExecuteIndexedBit() {
    uint16_t address;
    uint8_t op;
    if constexpr (Bus::exact) {
        const int8_t d = int8_t(FetchOperand<Bus>());
        op = FetchOperand<Bus>();
        IdleCycles<Bus>(uint16_t(cpu.pc - 1), 2);
        address = uint16_t(cpu.index + d);
        cpu.wz = address;
        // Replaces the false that the table gave for 0xCB. Rotates, shifts and BIT lie below 0x80
        // and write F; RES and SET lie above and leave it alone.
        cpu.flagsWritten = op < 0x80;
    } else {
        address = IndexedAddress<Bus>();
        op = FetchByte<Bus>();
    }
    ExecuteIndexedCB<Bus>(op, address);
    // The BIT group 0x40 to 0x7F has no write back, which saves three T-states.
    return (op & 0xC0) == 0x40 ? 20 : 23;
}

// Needs inline because it is an ordinary function in a header; the templates around it may be
// defined in several translation units without it.
inline int32_t ReportUnknownIndexed(uint8_t op) {
    currentPlatform->ShowMessage("Unknown ID instruction " + std::to_string(op) + " at " +
                                     std::to_string(cpu.pc),
                                 MessageIcon::None);
    return 0;
}

// Expects cpu.index to be loaded and leaves the result there, so the caller must copy it back. The
// T-states returned cover the prefix as well.
template <class Bus> HOT_INLINE int32_t ExecuteIndexOperation(uint8_t op) {
    if constexpr (Bus::exact) cpu.flagsWritten = indexedWritesFlags[op];
    switch (op) {
    case 0x09: cpu.index = OpAdd16(AddWordCycles<Bus>(cpu.index), GetBC()); return 15;
    case 0x19: cpu.index = OpAdd16(AddWordCycles<Bus>(cpu.index), cpu.de); return 15;
    case 0x29: cpu.index = OpAdd16(AddWordCycles<Bus>(cpu.index), cpu.index); return 15;
    case 0x39: cpu.index = OpAdd16(AddWordCycles<Bus>(cpu.index), cpu.sp); return 15;

    case 0x21: cpu.index = FetchOperandWord<Bus>(); return 14;
    case 0x22: StoreWord<Bus>(cpu.index); return 20;
    case 0x2A: cpu.index = LoadWord<Bus>(); return 20;
    case 0x23: cpu.index = ThroughIncrementer<Bus>(IncWord(cpu.index)); return 10;
    case 0x2B: cpu.index = ThroughIncrementer<Bus>(DecWord(cpu.index)); return 10;

    case 0x24: SetIndexHigh(OpInc(GetIndexHigh())); return 9;
    case 0x2C: SetIndexLow(OpInc(GetIndexLow())); return 9;
    case 0x25: SetIndexHigh(OpDec(GetIndexHigh())); return 9;
    case 0x2D: SetIndexLow(OpDec(GetIndexLow())); return 9;
    case 0x26: SetIndexHigh(FetchOperand<Bus>()); return 11;
    case 0x2E: SetIndexLow(FetchOperand<Bus>()); return 11;

    case 0x34: {
        // Held in a variable because working it out consumes the displacement; the read and the
        // write must share one address.
        uint16_t address = IndexedAddressCycles<Bus>();
        WriteCycle<Bus>(address, OpInc(ReadModifyCycles<Bus>(address)));
        return 23;
    }
    case 0x35: {
        uint16_t address = IndexedAddressCycles<Bus>();
        WriteCycle<Bus>(address, OpDec(ReadModifyCycles<Bus>(address)));
        return 23;
    }
    case 0x36: StoreImmediate<Bus>(); return 19;

    case 0x44: cpu.b = GetIndexHigh(); return 9;
    case 0x4C: cpu.c = GetIndexHigh(); return 9;
    case 0x54: SetD(GetIndexHigh()); return 9;
    case 0x5C: SetE(GetIndexHigh()); return 9;
    case 0x7C: cpu.a = GetIndexHigh(); return 9;
    case 0x45: cpu.b = GetIndexLow(); return 9;
    case 0x4D: cpu.c = GetIndexLow(); return 9;
    case 0x55: SetD(GetIndexLow()); return 9;
    case 0x5D: SetE(GetIndexLow()); return 9;
    case 0x7D: cpu.a = GetIndexLow(); return 9;

    case 0x60: SetIndexHigh(cpu.b); return 9;
    case 0x61: SetIndexHigh(cpu.c); return 9;
    case 0x62: SetIndexHigh(GetD()); return 9;
    case 0x63: SetIndexHigh(GetE()); return 9;
    case 0x64: return 9;
    case 0x65: SetIndexHigh(GetIndexLow()); return 9;
    case 0x67: SetIndexHigh(cpu.a); return 9;
    case 0x68: SetIndexLow(cpu.b); return 9;
    case 0x69: SetIndexLow(cpu.c); return 9;
    case 0x6A: SetIndexLow(GetD()); return 9;
    case 0x6B: SetIndexLow(GetE()); return 9;
    case 0x6C: SetIndexLow(GetIndexHigh()); return 9;
    case 0x6D: return 9;
    case 0x6F: SetIndexLow(cpu.a); return 9;

    // H and L in the (IX+d) forms are the real H and L.
    case 0x46: cpu.b = ReadIndexed<Bus>(); return 19;
    case 0x4E: cpu.c = ReadIndexed<Bus>(); return 19;
    case 0x56: SetD(ReadIndexed<Bus>()); return 19;
    case 0x5E: SetE(ReadIndexed<Bus>()); return 19;
    case 0x66: SetH(ReadIndexed<Bus>()); return 19;
    case 0x6E: SetL(ReadIndexed<Bus>()); return 19;
    case 0x7E: cpu.a = ReadIndexed<Bus>(); return 19;
    case 0x70: WriteCycle<Bus>(IndexedAddressCycles<Bus>(), cpu.b); return 19;
    case 0x71: WriteCycle<Bus>(IndexedAddressCycles<Bus>(), cpu.c); return 19;
    case 0x72: WriteCycle<Bus>(IndexedAddressCycles<Bus>(), GetD()); return 19;
    case 0x73: WriteCycle<Bus>(IndexedAddressCycles<Bus>(), GetE()); return 19;
    case 0x74: WriteCycle<Bus>(IndexedAddressCycles<Bus>(), GetH()); return 19;
    case 0x75: WriteCycle<Bus>(IndexedAddressCycles<Bus>(), GetL()); return 19;
    case 0x77: WriteCycle<Bus>(IndexedAddressCycles<Bus>(), cpu.a); return 19;

    case 0x84: OpAdd(GetIndexHigh()); return 9;
    case 0x85: OpAdd(GetIndexLow()); return 9;
    case 0x86: OpAdd(ReadIndexed<Bus>()); return 19;
    case 0x8C: OpAdc(GetIndexHigh()); return 9;
    case 0x8D: OpAdc(GetIndexLow()); return 9;
    case 0x8E: OpAdc(ReadIndexed<Bus>()); return 19;
    case 0x94: OpSub(GetIndexHigh()); return 9;
    case 0x95: OpSub(GetIndexLow()); return 9;
    case 0x96: OpSub(ReadIndexed<Bus>()); return 19;
    case 0x9C: OpSbc(GetIndexHigh()); return 9;
    case 0x9D: OpSbc(GetIndexLow()); return 9;
    case 0x9E: OpSbc(ReadIndexed<Bus>()); return 19;
    case 0xA4: OpAnd(GetIndexHigh()); return 9;
    case 0xA5: OpAnd(GetIndexLow()); return 9;
    case 0xA6: OpAnd(ReadIndexed<Bus>()); return 19;
    case 0xAC: OpXor(GetIndexHigh()); return 9;
    case 0xAD: OpXor(GetIndexLow()); return 9;
    case 0xAE: OpXor(ReadIndexed<Bus>()); return 19;
    case 0xB4: OpOr(GetIndexHigh()); return 9;
    case 0xB5: OpOr(GetIndexLow()); return 9;
    case 0xB6: OpOr(ReadIndexed<Bus>()); return 19;
    case 0xBC: OpCp(GetIndexHigh()); return 9;
    case 0xBD: OpCp(GetIndexLow()); return 9;
    case 0xBE: OpCp(ReadIndexed<Bus>()); return 19;

    case 0xCB: return ExecuteIndexedBit<Bus>();

    case 0xE1: cpu.index = PopCycles<Bus>(); return 14;
    case 0xE3: cpu.index = ExchangeIndexWithStackTop<Bus>(); return 23;
    case 0xE5:
        // The opcode fetch of a PUSH lasts one T-state longer than usual, with IR still on the
        // bus, so this comes before the stack writes: 4 + 5 + 3 + 3 = 15.
        IdleCycles<Bus>(IRAddress(), 1);
        PushCycles<Bus>(cpu.index);
        return 15;
    case 0xE9: cpu.pc = cpu.index; return 8;
    case 0xF9: cpu.sp = ThroughIncrementer<Bus>(cpu.index); return 10;

    default:
        // Only 76 and FA-FF are left here, and only in the simplified machine.
        return ReportUnknownIndexed(op);
    }
}

// Exact, the chip runs the opcode after a prefix that does not change it within the same
// step, so no interrupt falls between them; of several prefixes in a row the last one counts.
template <class Bus> int32_t ExecuteIndexed(uint16_t& indexRegister) {
    if constexpr (Bus::exact) {
        // A pointer lets a later prefix change the target: in DD FD 21 nn nn it moves from IX to
        // IY, and only IY is loaded.
        uint16_t* index = &indexRegister;
        for (;;) {
            const uint8_t op = FetchOpcode<Bus>();
            if (op == 0xDD || op == 0xFD) {
                index = op == 0xDD ? &cpu.ix : &cpu.iy;
                continue;
            }
            // The opcode works on the ordinary registers here, so cpu.index is neither loaded nor
            // stored back.
            if (chipPrefixAloneSet[op]) return ExecuteOpcode<Bus>(op);
            // Copied only once the last prefix is known, so an abandoned prefix leaves its
            // register untouched.
            cpu.index = *index;
            int32_t t = ExecuteIndexOperation<Bus>(op);
            *index = cpu.index;
            return t;
        }
    } else {
        // Counts the second byte's opcode fetch for R by hand; when the byte is handed back, the
        // count is withdrawn so that it does not advance R twice.
        ++cpu.rLow;
        uint8_t op = FetchByte<Bus>();
        if (prefixAloneSet[op]) {
            // The byte is counted again when the main loop fetches it.
            cpu.pc = uint16_t(cpu.pc - 1);
            --cpu.rLow;
            // Covers the prefix only, since the instruction's own time is added when the main loop
            // runs it.
            return 4;
        }
        cpu.index = indexRegister;
        int32_t t = ExecuteIndexOperation<Bus>(op);
        indexRegister = cpu.index;
        return t;
    }
}
