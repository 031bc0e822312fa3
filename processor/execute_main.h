/*
 * Runs one instruction of the Z80 without a prefix: StepOneInstruction fetches the opcode,
 * ExecuteUnprefixed switches on it, and the small helpers carry out the loads, jumps and stack
 * work. The prefix opcodes CB, DD, ED and FD are handed to executors of their own. State lives in
 * the shared cpu and frameClock, while memory and ports are reached through Bus, whose exact
 * constant picks the simplified or the chip's path at compile time. Timing follows that choice:
 * simplified, the T-states a case returns are added to the counter afterwards; exact, the bus
 * cycles advance it as they happen and the returned count is dropped.
 */
#pragma once
// The unprefixed instructions, and the step of one instruction, for the bus the machine
// instantiates them with.
#include "processor/bus.h"
#include "processor/execute.h"
#include "processor/flags.h"
#include "processor/registers.h"

#include <algorithm>
#include <array>
#include <utility>

// Opcodes whose instruction writes F (the prefixes say for themselves), for Q.
constexpr std::array<bool, 256> BuildUnprefixedWritesFlags() {
    std::array<bool, 256> writes{};
    // The terms pick out, in order, the 8-bit INC and DEC with the accumulator and flag operations
    // below 0x40, ADD HL (0x09, 0x19, 0x29, 0x39), the arithmetic block 0x80 to 0xBF, and its
    // immediate forms 0xC6, 0xCE up to 0xFE. EX AF (0x08) and POP AF (0xF1) match none of them, so
    // they count as not writing although F is replaced.
    for (int op = 0; op < 256; ++op)
        writes[op] = (op < 0x40 && ((op & 7) == 4 || (op & 7) == 5 || (op & 7) == 7)) ||
                     (op & 0xCF) == 0x09 || (op >= 0x80 && op < 0xC0) || (op & 0xC7) == 0xC6;
    return writes;
}
// Built at compile time, and inline so that the translation units including the header share one
// table. A uint8_t opcode cannot index past its 256 entries.
inline constexpr std::array<bool, 256> unprefixedWritesFlags = BuildUnprefixedWritesFlags();

template <class Bus> HOT_INLINE void LoadA(uint16_t address) {
    cpu.a = ReadCycle<Bus>(address);
    // The cast wraps the sum: a load from 0xFFFF leaves 0x0000.
    SetMemptr<Bus>(uint16_t(address + 1));
}

// MEMPTR keeps A in its high byte.
template <class Bus> HOT_INLINE void StoreA(uint16_t address) {
    WriteCycle<Bus>(address, cpu.a);
    // Only the low byte of address + 1 is kept, so its carry cannot disturb A: with A = 0x12 and
    // address 0x40FF the result is 0x1200.
    SetMemptr<Bus>(uint16_t(cpu.a << 8 | ((address + 1) & 0xFF)));
}

// The port's high byte is A: the simplified machine drops it, the chip puts it on the bus.
template <class Bus> HOT_INLINE void OutputA() {
    const uint8_t n = FetchOperand<Bus>();
    if constexpr (Bus::exact) {
        OutputCycle<Bus>(uint16_t(cpu.a << 8 | n), cpu.a);
        // The low byte wraps by itself here: A = 0x12 and n = 0xFF use port 0x12FF and leave
        // 0x1200.
        cpu.wz = uint16_t(cpu.a << 8 | ((n + 1) & 0xFF));
    } else {
        Bus::Out(n, cpu.a);
    }
}

template <class Bus> HOT_INLINE void InputA() {
    // The port is formed from the old A, so this must come before the input replaces A.
    const uint16_t port = uint16_t(cpu.a << 8 | FetchOperand<Bus>());
    // Unlike OutputA, the carry does reach the high byte: port 0x12FF gives 0x1300.
    SetMemptr<Bus>(uint16_t(port + 1));
    cpu.a = InputCycle<Bus>(port);
}

// Fetches the displacement and jumps relative to the address after it; the chip adds for
// five T-states with the displacement's address on the bus.
template <class Bus> HOT_INLINE void JumpRelative() {
    // The cast makes the displacement signed, giving a reach of -128 to +127; 0xFE becomes -2.
    int8_t e = int8_t(FetchOperand<Bus>());
    IdleCycles<Bus>(uint16_t(cpu.pc - 1), 5);
    // PC is already past the displacement. A JR at 0x8000 with displacement 0xFE has PC = 0x8002
    // here and lands on 0x8000 again, an endless loop.
    cpu.pc = uint16_t(cpu.pc + e);
    SetMemptr<Bus>(cpu.pc);
}

// Not taken, the simplified machine skips the displacement; the chip reads it.
template <class Bus> HOT_INLINE void SkipDisplacement() {
    // The byte fetched is thrown away; the fetch is made for its bus cycle and for moving PC on.
    if constexpr (Bus::exact)
        FetchOperand<Bus>();
    else
        cpu.pc = IncWord(cpu.pc);
}

// The counts are 4 for the opcode and 3 for the displacement, plus 5 for the addition when the
// jump is taken.
template <class Bus> HOT_INLINE int32_t JumpRelativeIf(bool condition) {
    if (condition) {
        JumpRelative<Bus>();
        return 12;
    }
    SkipDisplacement<Bus>();
    return 7;
}

template <class Bus> HOT_INLINE int32_t DecrementAndJump() {
    IdleCycles<Bus>(IRAddress(), 1);
    // DecByte is used instead of OpDec because DJNZ leaves the flags alone. B = 0 wraps to 0xFF
    // and jumps, so a loop entered with B = 0 runs 256 times.
    cpu.b = DecByte(cpu.b);
    if (cpu.b != 0) {
        JumpRelative<Bus>();
        return 13;
    }
    SkipDisplacement<Bus>();
    return 8;
}

// Not taken, the simplified machine skips the operand unread; the chip reads it either way
// and MEMPTR takes it.
template <class Bus> HOT_INLINE int32_t JumpIf(bool condition) {
    if constexpr (Bus::exact) {
        const uint16_t address = FetchOperandWord<Bus>();
        cpu.wz = address;
        if (condition) cpu.pc = address;
    } else {
        // PC still points at the operand here, so the untaken jump has to step over its two bytes.
        cpu.pc = condition ? ReadWord<Bus>(cpu.pc) : uint16_t(cpu.pc + 2);
    }
    return 10;
}

// The simplified machine pushes the return address before it reads the operand; the chip
// reads the operand first and spends a T-state with its last byte's address on the bus.
template <class Bus> HOT_INLINE int32_t CallIf(bool condition) {
    if constexpr (Bus::exact) {
        const uint16_t address = FetchOperandWord<Bus>();
        // Set before the condition is tested, so an untaken call changes MEMPTR too.
        cpu.wz = address;
        if (!condition) return 10;
        IdleCycles<Bus>(uint16_t(cpu.pc - 1), 1);
        // The operand fetch has moved PC past the instruction, so PC itself is the return address,
        // with no + 2 as in the simplified branch.
        PushCycles<Bus>(cpu.pc);
        cpu.pc = address;
    } else {
        if (!condition) {
            cpu.pc = uint16_t(cpu.pc + 2);
            return 10;
        }
        // The order shows when the stack overlaps the operand. For a CALL at 0x8000 in RAM with SP
        // = 0x8003, the push stores 0x8003 over the operand at 0x8001, and the read below then
        // jumps to 0x8003; the exact branch would jump to the address that stood there before.
        PushWord<Bus>(uint16_t(cpu.pc + 2));
        cpu.pc = ReadWord<Bus>(cpu.pc);
    }
    return 17;
}

template <class Bus> HOT_INLINE void Return() {
    cpu.pc = PopCycles<Bus>();
    SetMemptr<Bus>(cpu.pc);
}

template <class Bus> HOT_INLINE int32_t ReturnIf(bool condition) {
    // The extra T-state is spent before the condition is looked at, so an untaken return costs 5,
    // and a taken one 11 against the 10 of a plain RET.
    IdleCycles<Bus>(IRAddress(), 1);
    if (!condition) return 5;
    Return<Bus>();
    return 11;
}

// Shared by PUSH and RST. CallIf goes to PushCycles directly because its extra T-state has another
// address on the bus.
template <class Bus> HOT_INLINE void Push(uint16_t value) {
    IdleCycles<Bus>(IRAddress(), 1);
    PushCycles<Bus>(value);
}

template <class Bus> HOT_INLINE int32_t Restart(uint16_t address) {
    // PC is already past the one-byte opcode, so an RST at 0x8000 pushes 0x8001. The push must
    // come before PC is replaced.
    Push<Bus>(cpu.pc);
    cpu.pc = address;
    SetMemptr<Bus>(address);
    return 11;
}

// The chip reads the low byte, then the high, and writes the high byte back first.
template <class Bus> HOT_INLINE uint16_t ExchangeWithStackTop(uint16_t value) {
    if constexpr (Bus::exact) {
        // The cast wraps the address: with SP = 0xFFFF the high byte is at 0x0000.
        const uint16_t high = uint16_t(cpu.sp + 1);
        // Read in a statement of its own because C++ does not fix the order in which the two sides
        // of | are evaluated.
        const uint8_t low = ReadCycle<Bus>(cpu.sp);
        const uint16_t top = uint16_t(low | ReadCycle<Bus>(high) << 8);
        IdleCycles<Bus>(high, 1);
        WriteCycle<Bus>(high, uint8_t(value >> 8));
        WriteCycle<Bus>(cpu.sp, uint8_t(value));
        IdleCycles<Bus>(cpu.sp, 2);
        cpu.wz = top;
        return top;
    } else {
        // The old word must be taken before the write replaces it; SP itself does not move.
        const uint16_t top = ReadWord<Bus>(cpu.sp);
        WriteWord<Bus>(cpu.sp, value);
        return top;
    }
}

// Simplified: the rest of the frame as 4-T-state NOPs, the smallest count that brings the
// counter to 0 or more; at least one, so that a HALT outside the frame loop still takes its own
// 4 T-states. Exact: PC stays on the HALT, which the next steps fetch again, 4 T-states and a
// refresh each, until an interrupt moves PC past it.
template <class Bus> HOT_INLINE int32_t Halt() {
    if constexpr (Bus::exact) {
        cpu.pc = uint16_t(cpu.pc - 1);
        // Tells AcceptInterruptExactly to step PC over the HALT before pushing it.
        // StepOneInstruction clears it at each step, and the HALT fetched again sets it anew.
        cpu.halted = true;
        return 4;
    } else {
        // This HALT's own time is not in the counter yet, since StepOneInstruction adds the
        // returned count afterwards.
        int32_t c = frameClock.tstateCounter;
        // Division truncates toward zero. With c = -10, -9 / 4 is -2, so h = 3 and 12 T-states
        // bring the counter to 2; with c = -8, -7 / 4 is -1, so h = 2 and it ends at exactly 0.
        // For c = 5 the formula gives 0 and the maximum raises it to 1.
        int32_t h = std::max(1, 1 - (c + 1) / 4);
        // One less than h, because StepOneInstruction has already counted the refresh of the HALT
        // itself.
        cpu.rLow += uint32_t(h - 1);
        return 4 * h;
    }
}

// Expects the opcode to be fetched already, with PC just past it. The returned count covers the
// whole instruction, opcode fetch included, and must be right for the simplified machine, which
// has no other source of time.
template <class Bus> HOT_INLINE int32_t ExecuteUnprefixed(uint8_t op) {
    // Set before the switch because the cases return directly, and so that a prefix executor can
    // still replace the value.
    if constexpr (Bus::exact) cpu.flagsWritten = unprefixedWritesFlags[op];
    switch (op) {
    case 0x00: return 4;
    case 0x01: SetBC(FetchOperandWord<Bus>()); return 10;
    case 0x02: StoreA<Bus>(GetBC()); return 7;
    // 16-bit INC and DEC leave F alone, so they use IncWord and DecWord and are false in the flag
    // table.
    case 0x03: SetBC(ThroughIncrementer<Bus>(IncWord(GetBC()))); return 6;
    case 0x04: cpu.b = OpInc(cpu.b); return 4;
    case 0x05: cpu.b = OpDec(cpu.b); return 4;
    case 0x06: cpu.b = FetchOperand<Bus>(); return 7;
    case 0x07: OpRlca(); return 4;
    case 0x08: ExchangeAF(); return 4;
    // AddWordCycles is given the old HL, before the sum is stored; its 7 T-states follow the 4 of
    // the opcode.
    case 0x09: cpu.hl = OpAdd16(AddWordCycles<Bus>(cpu.hl), GetBC()); return 11;
    case 0x0A: LoadA<Bus>(GetBC()); return 7;
    case 0x0B: SetBC(ThroughIncrementer<Bus>(DecWord(GetBC()))); return 6;
    case 0x0C: cpu.c = OpInc(cpu.c); return 4;
    case 0x0D: cpu.c = OpDec(cpu.c); return 4;
    case 0x0E: cpu.c = FetchOperand<Bus>(); return 7;
    case 0x0F: OpRrca(); return 4;

    case 0x10: return DecrementAndJump<Bus>();
    case 0x11: cpu.de = FetchOperandWord<Bus>(); return 10;
    case 0x12: StoreA<Bus>(cpu.de); return 7;
    case 0x13: cpu.de = ThroughIncrementer<Bus>(IncWord(cpu.de)); return 6;
    // DE and HL are held as words and their halves go through accessors, while B and C are held as
    // bytes and joined by GetBC and SetBC.
    case 0x14: SetD(OpInc(GetD())); return 4;
    case 0x15: SetD(OpDec(GetD())); return 4;
    case 0x16: SetD(FetchOperand<Bus>()); return 7;
    case 0x17: OpRla(); return 4;
    case 0x18: JumpRelative<Bus>(); return 12;
    case 0x19: cpu.hl = OpAdd16(AddWordCycles<Bus>(cpu.hl), cpu.de); return 11;
    case 0x1A: LoadA<Bus>(cpu.de); return 7;
    case 0x1B: cpu.de = ThroughIncrementer<Bus>(DecWord(cpu.de)); return 6;
    case 0x1C: SetE(OpInc(GetE())); return 4;
    case 0x1D: SetE(OpDec(GetE())); return 4;
    case 0x1E: SetE(FetchOperand<Bus>()); return 7;
    case 0x1F: OpRra(); return 4;

    case 0x20: return JumpRelativeIf<Bus>(!cpu.flagZ);
    case 0x21: cpu.hl = FetchOperandWord<Bus>(); return 10;
    // StoreWord gets only the value and fetches the target address itself: 4 T-states for the
    // opcode, 6 for the address and 6 for the two writes.
    case 0x22: StoreWord<Bus>(cpu.hl); return 16;
    case 0x23: cpu.hl = ThroughIncrementer<Bus>(IncWord(cpu.hl)); return 6;
    case 0x24: SetH(OpInc(GetH())); return 4;
    case 0x25: SetH(OpDec(GetH())); return 4;
    case 0x26: SetH(FetchOperand<Bus>()); return 7;
    case 0x27: OpDaa(); return 4;
    case 0x28: return JumpRelativeIf<Bus>(cpu.flagZ);
    case 0x29: cpu.hl = OpAdd16(AddWordCycles<Bus>(cpu.hl), cpu.hl); return 11;
    case 0x2A: cpu.hl = LoadWord<Bus>(); return 16;
    case 0x2B: cpu.hl = ThroughIncrementer<Bus>(DecWord(cpu.hl)); return 6;
    case 0x2C: SetL(OpInc(GetL())); return 4;
    case 0x2D: SetL(OpDec(GetL())); return 4;
    case 0x2E: SetL(FetchOperand<Bus>()); return 7;
    case 0x2F: OpCpl(); return 4;

    case 0x30: return JumpRelativeIf<Bus>(!cpu.flagC);
    case 0x31: cpu.sp = FetchOperandWord<Bus>(); return 10;
    case 0x32: StoreA<Bus>(FetchOperandWord<Bus>()); return 13;
    case 0x33: cpu.sp = ThroughIncrementer<Bus>(IncWord(cpu.sp)); return 6;
    // The nesting fixes the order: read, change, write. The read takes one T-state more than a
    // plain one, hence 4 + 4 + 3.
    case 0x34: WriteCycle<Bus>(cpu.hl, OpInc(ReadModifyCycles<Bus>(cpu.hl))); return 11;
    case 0x35: WriteCycle<Bus>(cpu.hl, OpDec(ReadModifyCycles<Bus>(cpu.hl))); return 11;
    case 0x36: WriteCycle<Bus>(cpu.hl, FetchOperand<Bus>()); return 10;
    // SCF and CCF take the mode because on the chip their bits 5 and 3 depend on whether the
    // instruction before wrote the flags, which is what Q records.
    case 0x37: OpScf<Bus::exact>(); return 4;
    case 0x38: return JumpRelativeIf<Bus>(cpu.flagC);
    case 0x39: cpu.hl = OpAdd16(AddWordCycles<Bus>(cpu.hl), cpu.sp); return 11;
    case 0x3A: LoadA<Bus>(FetchOperandWord<Bus>()); return 13;
    case 0x3B: cpu.sp = ThroughIncrementer<Bus>(DecWord(cpu.sp)); return 6;
    case 0x3C: cpu.a = OpInc(cpu.a); return 4;
    case 0x3D: cpu.a = OpDec(cpu.a); return 4;
    case 0x3E: cpu.a = FetchOperand<Bus>(); return 7;
    case 0x3F: OpCcf<Bus::exact>(); return 4;

    // From 0x40 to 0x7F, bits 5 to 3 name the destination and bits 2 to 0 the source, in the order
    // B, C, D, E, H, L, (HL), A. So 0x6A, binary 01 101 010, loads L from D. A register loaded
    // from itself only takes its 4 T-states.
    case 0x40: return 4;
    case 0x41: cpu.b = cpu.c; return 4;
    case 0x42: cpu.b = GetD(); return 4;
    case 0x43: cpu.b = GetE(); return 4;
    case 0x44: cpu.b = GetH(); return 4;
    case 0x45: cpu.b = GetL(); return 4;
    case 0x46: cpu.b = ReadCycle<Bus>(cpu.hl); return 7;
    case 0x47: cpu.b = cpu.a; return 4;
    case 0x48: cpu.c = cpu.b; return 4;
    case 0x49: return 4;
    case 0x4A: cpu.c = GetD(); return 4;
    case 0x4B: cpu.c = GetE(); return 4;
    case 0x4C: cpu.c = GetH(); return 4;
    case 0x4D: cpu.c = GetL(); return 4;
    case 0x4E: cpu.c = ReadCycle<Bus>(cpu.hl); return 7;
    case 0x4F: cpu.c = cpu.a; return 4;

    case 0x50: SetD(cpu.b); return 4;
    case 0x51: SetD(cpu.c); return 4;
    case 0x52: return 4;
    case 0x53: SetD(GetE()); return 4;
    case 0x54: SetD(GetH()); return 4;
    case 0x55: SetD(GetL()); return 4;
    case 0x56: SetD(ReadCycle<Bus>(cpu.hl)); return 7;
    case 0x57: SetD(cpu.a); return 4;
    case 0x58: SetE(cpu.b); return 4;
    case 0x59: SetE(cpu.c); return 4;
    case 0x5A: SetE(GetD()); return 4;
    case 0x5B: return 4;
    case 0x5C: SetE(GetH()); return 4;
    case 0x5D: SetE(GetL()); return 4;
    case 0x5E: SetE(ReadCycle<Bus>(cpu.hl)); return 7;
    case 0x5F: SetE(cpu.a); return 4;

    case 0x60: SetH(cpu.b); return 4;
    case 0x61: SetH(cpu.c); return 4;
    case 0x62: SetH(GetD()); return 4;
    case 0x63: SetH(GetE()); return 4;
    case 0x64: return 4;
    case 0x65: SetH(GetL()); return 4;
    // The read through HL is complete before H changes, so the old address is used.
    case 0x66: SetH(ReadCycle<Bus>(cpu.hl)); return 7;
    case 0x67: SetH(cpu.a); return 4;
    case 0x68: SetL(cpu.b); return 4;
    case 0x69: SetL(cpu.c); return 4;
    case 0x6A: SetL(GetD()); return 4;
    case 0x6B: SetL(GetE()); return 4;
    case 0x6C: SetL(GetH()); return 4;
    case 0x6D: return 4;
    case 0x6E: SetL(ReadCycle<Bus>(cpu.hl)); return 7;
    case 0x6F: SetL(cpu.a); return 4;

    case 0x70: WriteCycle<Bus>(cpu.hl, cpu.b); return 7;
    case 0x71: WriteCycle<Bus>(cpu.hl, cpu.c); return 7;
    case 0x72: WriteCycle<Bus>(cpu.hl, GetD()); return 7;
    case 0x73: WriteCycle<Bus>(cpu.hl, GetE()); return 7;
    case 0x74: WriteCycle<Bus>(cpu.hl, GetH()); return 7;
    case 0x75: WriteCycle<Bus>(cpu.hl, GetL()); return 7;
    // HALT sits where the pattern would have a load from (HL) to (HL).
    case 0x76: return Halt<Bus>();
    case 0x77: WriteCycle<Bus>(cpu.hl, cpu.a); return 7;
    case 0x78: cpu.a = cpu.b; return 4;
    case 0x79: cpu.a = cpu.c; return 4;
    case 0x7A: cpu.a = GetD(); return 4;
    case 0x7B: cpu.a = GetE(); return 4;
    case 0x7C: cpu.a = GetH(); return 4;
    case 0x7D: cpu.a = GetL(); return 4;
    case 0x7E: cpu.a = ReadCycle<Bus>(cpu.hl); return 7;
    case 0x7F: return 4;

    // From 0x80 to 0xBF, bits 5 to 3 name the operation (ADD, ADC, SUB, SBC, AND, XOR, OR, CP) and
    // bits 2 to 0 the operand as in the loads. So 0x9E, binary 10 011 110, is SBC with the byte at
    // HL, and takes 7 T-states for the memory read.
    case 0x80: OpAdd(cpu.b); return 4;
    case 0x81: OpAdd(cpu.c); return 4;
    case 0x82: OpAdd(GetD()); return 4;
    case 0x83: OpAdd(GetE()); return 4;
    case 0x84: OpAdd(GetH()); return 4;
    case 0x85: OpAdd(GetL()); return 4;
    case 0x86: OpAdd(ReadCycle<Bus>(cpu.hl)); return 7;
    case 0x87: OpAdd(cpu.a); return 4;
    case 0x88: OpAdc(cpu.b); return 4;
    case 0x89: OpAdc(cpu.c); return 4;
    case 0x8A: OpAdc(GetD()); return 4;
    case 0x8B: OpAdc(GetE()); return 4;
    case 0x8C: OpAdc(GetH()); return 4;
    case 0x8D: OpAdc(GetL()); return 4;
    case 0x8E: OpAdc(ReadCycle<Bus>(cpu.hl)); return 7;
    case 0x8F: OpAdc(cpu.a); return 4;

    case 0x90: OpSub(cpu.b); return 4;
    case 0x91: OpSub(cpu.c); return 4;
    case 0x92: OpSub(GetD()); return 4;
    case 0x93: OpSub(GetE()); return 4;
    case 0x94: OpSub(GetH()); return 4;
    case 0x95: OpSub(GetL()); return 4;
    case 0x96: OpSub(ReadCycle<Bus>(cpu.hl)); return 7;
    case 0x97: OpSub(cpu.a); return 4;
    case 0x98: OpSbc(cpu.b); return 4;
    case 0x99: OpSbc(cpu.c); return 4;
    case 0x9A: OpSbc(GetD()); return 4;
    case 0x9B: OpSbc(GetE()); return 4;
    case 0x9C: OpSbc(GetH()); return 4;
    case 0x9D: OpSbc(GetL()); return 4;
    case 0x9E: OpSbc(ReadCycle<Bus>(cpu.hl)); return 7;
    case 0x9F: OpSbc(cpu.a); return 4;

    case 0xA0: OpAnd(cpu.b); return 4;
    case 0xA1: OpAnd(cpu.c); return 4;
    case 0xA2: OpAnd(GetD()); return 4;
    case 0xA3: OpAnd(GetE()); return 4;
    case 0xA4: OpAnd(GetH()); return 4;
    case 0xA5: OpAnd(GetL()); return 4;
    case 0xA6: OpAnd(ReadCycle<Bus>(cpu.hl)); return 7;
    case 0xA7: OpAnd(cpu.a); return 4;
    case 0xA8: OpXor(cpu.b); return 4;
    case 0xA9: OpXor(cpu.c); return 4;
    case 0xAA: OpXor(GetD()); return 4;
    case 0xAB: OpXor(GetE()); return 4;
    case 0xAC: OpXor(GetH()); return 4;
    case 0xAD: OpXor(GetL()); return 4;
    case 0xAE: OpXor(ReadCycle<Bus>(cpu.hl)); return 7;
    case 0xAF: OpXor(cpu.a); return 4;

    case 0xB0: OpOr(cpu.b); return 4;
    case 0xB1: OpOr(cpu.c); return 4;
    case 0xB2: OpOr(GetD()); return 4;
    case 0xB3: OpOr(GetE()); return 4;
    case 0xB4: OpOr(GetH()); return 4;
    case 0xB5: OpOr(GetL()); return 4;
    case 0xB6: OpOr(ReadCycle<Bus>(cpu.hl)); return 7;
    case 0xB7: OpOr(cpu.a); return 4;
    case 0xB8: OpCp(cpu.b); return 4;
    case 0xB9: OpCp(cpu.c); return 4;
    case 0xBA: OpCp(GetD()); return 4;
    case 0xBB: OpCp(GetE()); return 4;
    case 0xBC: OpCp(GetH()); return 4;
    case 0xBD: OpCp(GetL()); return 4;
    case 0xBE: OpCp(ReadCycle<Bus>(cpu.hl)); return 7;
    case 0xBF: OpCp(cpu.a); return 4;

    // In the conditional returns, jumps and calls, bits 5 to 3 name the condition: NZ, Z, NC, C,
    // PO, PE, P, M. So 0xDA, binary 11 011 010, jumps if carry is set.
    case 0xC0: return ReturnIf<Bus>(!cpu.flagZ);
    case 0xC1: SetBC(PopCycles<Bus>()); return 10;
    case 0xC2: return JumpIf<Bus>(!cpu.flagZ);
    case 0xC3: return JumpIf<Bus>(true);
    case 0xC4: return CallIf<Bus>(!cpu.flagZ);
    case 0xC5: Push<Bus>(GetBC()); return 11;
    case 0xC6: OpAdd(FetchOperand<Bus>()); return 7;
    // The target of an RST is the opcode's bits 5 to 3 left in place: 0xEF & 0x38 is 0x28.
    case 0xC7: return Restart<Bus>(0x00);
    case 0xC8: return ReturnIf<Bus>(cpu.flagZ);
    case 0xC9: Return<Bus>(); return 10;
    case 0xCA: return JumpIf<Bus>(cpu.flagZ);
    // The result is passed on unchanged, so a prefix executor's count has to include the prefix
    // byte's own T-states.
    case 0xCB: return ExecuteCB<Bus>();
    case 0xCC: return CallIf<Bus>(cpu.flagZ);
    case 0xCD: return CallIf<Bus>(true);
    case 0xCE: OpAdc(FetchOperand<Bus>()); return 7;
    case 0xCF: return Restart<Bus>(0x08);

    case 0xD0: return ReturnIf<Bus>(!cpu.flagC);
    case 0xD1: cpu.de = PopCycles<Bus>(); return 10;
    case 0xD2: return JumpIf<Bus>(!cpu.flagC);
    case 0xD3: OutputA<Bus>(); return 11;
    case 0xD4: return CallIf<Bus>(!cpu.flagC);
    case 0xD5: Push<Bus>(cpu.de); return 11;
    case 0xD6: OpSub(FetchOperand<Bus>()); return 7;
    case 0xD7: return Restart<Bus>(0x10);
    case 0xD8: return ReturnIf<Bus>(cpu.flagC);
    case 0xD9: ExchangeBCDEHL(); return 4;
    case 0xDA: return JumpIf<Bus>(cpu.flagC);
    case 0xDB: InputA<Bus>(); return 11;
    case 0xDC: return CallIf<Bus>(cpu.flagC);
    // One executor serves DD and FD; the argument alone tells it which index register stands in
    // for HL.
    case 0xDD: return ExecuteIndexed<Bus>(cpu.ix);
    case 0xDE: OpSbc(FetchOperand<Bus>()); return 7;
    case 0xDF: return Restart<Bus>(0x18);

    case 0xE0: return ReturnIf<Bus>(!cpu.flagPV);
    case 0xE1: cpu.hl = PopCycles<Bus>(); return 10;
    case 0xE2: return JumpIf<Bus>(!cpu.flagPV);
    case 0xE3: cpu.hl = ExchangeWithStackTop<Bus>(cpu.hl); return 19;
    case 0xE4: return CallIf<Bus>(!cpu.flagPV);
    case 0xE5: Push<Bus>(cpu.hl); return 11;
    case 0xE6: OpAnd(FetchOperand<Bus>()); return 7;
    case 0xE7: return Restart<Bus>(0x20);
    case 0xE8: return ReturnIf<Bus>(cpu.flagPV);
    // Despite the usual notation JP (HL), no memory is read: HL itself is the target, and MEMPTR
    // is left alone.
    case 0xE9: cpu.pc = cpu.hl; return 4;
    case 0xEA: return JumpIf<Bus>(cpu.flagPV);
    case 0xEB: std::swap(cpu.de, cpu.hl); return 4;
    case 0xEC: return CallIf<Bus>(cpu.flagPV);
    case 0xED: return ExecuteED<Bus>();
    case 0xEE: OpXor(FetchOperand<Bus>()); return 7;
    case 0xEF: return Restart<Bus>(0x28);

    case 0xF0: return ReturnIf<Bus>(!cpu.flagS);
    case 0xF1: SetAF(PopCycles<Bus>()); return 10;
    case 0xF2: return JumpIf<Bus>(!cpu.flagS);
    case 0xF3: cpu.iff1 = cpu.iff2 = false; return 4;
    case 0xF4: return CallIf<Bus>(!cpu.flagS);
    case 0xF5: Push<Bus>(GetAF()); return 11;
    case 0xF6: OpOr(FetchOperand<Bus>()); return 7;
    case 0xF7: return Restart<Bus>(0x30);
    case 0xF8: return ReturnIf<Bus>(cpu.flagS);
    case 0xF9: cpu.sp = ThroughIncrementer<Bus>(cpu.hl); return 6;
    case 0xFA: return JumpIf<Bus>(cpu.flagS);
    case 0xFB:
        cpu.iff1 = cpu.iff2 = true;
        // StepOneInstruction clears this before executing, so it holds off the interrupt only at
        // the boundary right after EI, letting a following RET finish first. The simplified
        // machine needs no such flag, since it takes interrupts at the frame's end.
        if constexpr (Bus::exact) cpu.afterEI = true;
        return 4;
    case 0xFC: return CallIf<Bus>(cpu.flagS);
    case 0xFD: return ExecuteIndexed<Bus>(cpu.iy);
    case 0xFE: OpCp(FetchOperand<Bus>()); return 7;
    case 0xFF: return Restart<Bus>(0x38);
    }
    // The switch names each of the 256 opcodes; taking a case out would make that opcode undefined
    // behaviour instead of a no-op.
    __builtin_unreachable();
}

// For a caller that has fetched the opcode already: no refresh is counted and, simplified, the
// returned T-states are not added to the counter, which is left to the caller. Q is not updated
// either.
template <class Bus> int32_t ExecuteOpcode(uint8_t op) {
    return ExecuteUnprefixed<Bus>(op);
}

// Counts the refresh cycle, fetches and executes one instruction and adds its T-states to the
// frame's counter; returns them. Simplified, a HALT runs to the frame end. Inlined into the
// frame loop, so that it keeps no call per instruction. In exact mode the bus cycles have
// advanced the counter already, and Q follows the instruction.
template <class Bus> HOT_INLINE int32_t StepOneInstruction() {
    if constexpr (Bus::exact) {
        const int32_t start = frameClock.tstateCounter;
        // Both flags are cleared before the instruction runs, so that EI and HALT can set them for
        // the boundary that follows.
        cpu.afterEI = false;
        cpu.halted = false;
        ExecuteUnprefixed<Bus>(FetchOpcode<Bus>());
        // Updated only after the instruction, which must itself still see what its predecessor did
        // to the flags.
        cpu.qIsF = cpu.flagsWritten;
        cpu.q = 0;
        // Measured from the counter, not from the returned count, so that waits added by the bus
        // are included.
        return frameClock.tstateCounter - start;
    } else {
        ++cpu.rLow;
        int32_t t = ExecuteUnprefixed<Bus>(FetchByte<Bus>());
        // Added after the instruction, so during execution the counter still shows its start, as
        // the calculation in Halt requires.
        frameClock.tstateCounter += t;
        return t;
    }
}
