// The frame loop and the unprefixed instructions.
#include "machine/memory.h"
#include "machine/ports.h"
#include "processor/bus.h"
#include "processor/execute.h"
#include "processor/flags.h"
#include "processor/frame.h"
#include "processor/registers.h"
#include "sound/wave_output.h"
#include "spectrum/models.h"
#include "tape/rom_traps.h"

#include <algorithm>
#include <array>
#include <utility>

bool machineStopRequested;

namespace {

// Opcodes whose instruction writes F (the prefixes say for themselves), for Q.
constexpr std::array<bool, 256> BuildUnprefixedWritesFlags() {
    std::array<bool, 256> writes{};
    for (int op = 0; op < 256; ++op)
        writes[op] = (op < 0x40 && ((op & 7) == 4 || (op & 7) == 5 || (op & 7) == 7)) ||
                     (op & 0xCF) == 0x09 || (op >= 0x80 && op < 0xC0) || (op & 0xC7) == 0xC6;
    return writes;
}
constexpr std::array<bool, 256> unprefixedWritesFlags = BuildUnprefixedWritesFlags();

template <bool Exact> HOT_INLINE void LoadA(uint16_t address) {
    cpu.a = ReadCycle<Exact>(address);
    SetMemptr<Exact>(uint16_t(address + 1));
}

// MEMPTR keeps A in its high byte.
template <bool Exact> HOT_INLINE void StoreA(uint16_t address) {
    WriteCycle<Exact>(address, cpu.a);
    SetMemptr<Exact>(uint16_t(cpu.a << 8 | ((address + 1) & 0xFF)));
}

// The port's high byte is A: the simplified machine drops it, the chip puts it on the bus.
template <bool Exact> HOT_INLINE void OutputA() {
    const uint8_t n = FetchOperand<Exact>();
    if constexpr (Exact) {
        OutputCycle<true>(uint16_t(cpu.a << 8 | n), cpu.a);
        cpu.wz = uint16_t(cpu.a << 8 | ((n + 1) & 0xFF));
    } else {
        PortOut(n, cpu.a);
    }
}

template <bool Exact> HOT_INLINE void InputA() {
    const uint16_t port = uint16_t(cpu.a << 8 | FetchOperand<Exact>());
    SetMemptr<Exact>(uint16_t(port + 1));
    cpu.a = InputCycle<Exact>(port);
}

// Fetches the displacement and jumps relative to the address after it; the chip adds for
// five T-states with the displacement's address on the bus.
template <bool Exact> HOT_INLINE void JumpRelative() {
    int8_t e = int8_t(FetchOperand<Exact>());
    IdleCycles<Exact>(uint16_t(cpu.pc - 1), 5);
    cpu.pc = uint16_t(cpu.pc + e);
    SetMemptr<Exact>(cpu.pc);
}

// Not taken, the simplified machine skips the displacement; the chip reads it.
template <bool Exact> HOT_INLINE void SkipDisplacement() {
    if constexpr (Exact)
        FetchOperand<true>();
    else
        cpu.pc = IncWord(cpu.pc);
}

template <bool Exact> HOT_INLINE int32_t JumpRelativeIf(bool condition) {
    if (condition) {
        JumpRelative<Exact>();
        return 12;
    }
    SkipDisplacement<Exact>();
    return 7;
}

template <bool Exact> HOT_INLINE int32_t DecrementAndJump() {
    IdleCycles<Exact>(IRAddress(), 1);
    cpu.b = DecByte(cpu.b);
    if (cpu.b != 0) {
        JumpRelative<Exact>();
        return 13;
    }
    SkipDisplacement<Exact>();
    return 8;
}

// Not taken, the simplified machine skips the operand unread; the chip reads it either way
// and MEMPTR takes it.
template <bool Exact> HOT_INLINE int32_t JumpIf(bool condition) {
    if constexpr (Exact) {
        const uint16_t address = FetchOperandWord<true>();
        cpu.wz = address;
        if (condition) cpu.pc = address;
    } else {
        cpu.pc = condition ? ReadWord(cpu.pc) : uint16_t(cpu.pc + 2);
    }
    return 10;
}

// The simplified machine pushes the return address before it reads the operand; the chip
// reads the operand first and spends a T-state with its last byte's address on the bus.
template <bool Exact> HOT_INLINE int32_t CallIf(bool condition) {
    if constexpr (Exact) {
        const uint16_t address = FetchOperandWord<true>();
        cpu.wz = address;
        if (!condition) return 10;
        IdleCycles<true>(uint16_t(cpu.pc - 1), 1);
        PushCycles<true>(cpu.pc);
        cpu.pc = address;
    } else {
        if (!condition) {
            cpu.pc = uint16_t(cpu.pc + 2);
            return 10;
        }
        PushWord(uint16_t(cpu.pc + 2));
        cpu.pc = ReadWord(cpu.pc);
    }
    return 17;
}

template <bool Exact> HOT_INLINE void Return() {
    cpu.pc = PopCycles<Exact>();
    SetMemptr<Exact>(cpu.pc);
}

template <bool Exact> HOT_INLINE int32_t ReturnIf(bool condition) {
    IdleCycles<Exact>(IRAddress(), 1);
    if (!condition) return 5;
    Return<Exact>();
    return 11;
}

template <bool Exact> HOT_INLINE void Push(uint16_t value) {
    IdleCycles<Exact>(IRAddress(), 1);
    PushCycles<Exact>(value);
}

template <bool Exact> HOT_INLINE int32_t Restart(uint16_t address) {
    Push<Exact>(cpu.pc);
    cpu.pc = address;
    SetMemptr<Exact>(address);
    return 11;
}

// The chip reads the low byte, then the high, and writes the high byte back first.
template <bool Exact> HOT_INLINE uint16_t ExchangeWithStackTop(uint16_t value) {
    if constexpr (Exact) {
        const uint16_t high = uint16_t(cpu.sp + 1);
        const uint8_t low = ReadCycle<true>(cpu.sp);
        const uint16_t top = uint16_t(low | ReadCycle<true>(high) << 8);
        IdleCycles<true>(high, 1);
        WriteCycle<true>(high, uint8_t(value >> 8));
        WriteCycle<true>(cpu.sp, uint8_t(value));
        IdleCycles<true>(cpu.sp, 2);
        cpu.wz = top;
        return top;
    } else {
        const uint16_t top = ReadWord(cpu.sp);
        WriteWord(cpu.sp, value);
        return top;
    }
}

// Simplified: the rest of the frame as 4-T-state NOPs, the smallest count that brings the
// counter to 0 or more; at least one, so that a HALT outside the frame loop still takes its own
// 4 T-states. Exact: PC stays on the HALT, which the next steps fetch again, 4 T-states and a
// refresh each, until an interrupt moves PC past it.
template <bool Exact> HOT_INLINE int32_t Halt() {
    if constexpr (Exact) {
        cpu.pc = uint16_t(cpu.pc - 1);
        cpu.halted = true;
        return 4;
    } else {
        int32_t c = frameClock.tstateCounter;
        int32_t h = std::max(1, 1 - (c + 1) / 4);
        cpu.rLow += uint32_t(h - 1);
        return 4 * h;
    }
}

template <bool Exact> HOT_INLINE int32_t ExecuteUnprefixed(uint8_t op) {
    if constexpr (Exact) cpu.flagsWritten = unprefixedWritesFlags[op];
    switch (op) {
    case 0x00: return 4;
    case 0x01: SetBC(FetchOperandWord<Exact>()); return 10;
    case 0x02: StoreA<Exact>(GetBC()); return 7;
    case 0x03: SetBC(ThroughIncrementer<Exact>(IncWord(GetBC()))); return 6;
    case 0x04: cpu.b = OpInc(cpu.b); return 4;
    case 0x05: cpu.b = OpDec(cpu.b); return 4;
    case 0x06: cpu.b = FetchOperand<Exact>(); return 7;
    case 0x07: OpRlca(); return 4;
    case 0x08: ExchangeAF(); return 4;
    case 0x09: cpu.hl = OpAdd16(AddWordCycles<Exact>(cpu.hl), GetBC()); return 11;
    case 0x0A: LoadA<Exact>(GetBC()); return 7;
    case 0x0B: SetBC(ThroughIncrementer<Exact>(DecWord(GetBC()))); return 6;
    case 0x0C: cpu.c = OpInc(cpu.c); return 4;
    case 0x0D: cpu.c = OpDec(cpu.c); return 4;
    case 0x0E: cpu.c = FetchOperand<Exact>(); return 7;
    case 0x0F: OpRrca(); return 4;

    case 0x10: return DecrementAndJump<Exact>();
    case 0x11: cpu.de = FetchOperandWord<Exact>(); return 10;
    case 0x12: StoreA<Exact>(cpu.de); return 7;
    case 0x13: cpu.de = ThroughIncrementer<Exact>(IncWord(cpu.de)); return 6;
    case 0x14: SetD(OpInc(GetD())); return 4;
    case 0x15: SetD(OpDec(GetD())); return 4;
    case 0x16: SetD(FetchOperand<Exact>()); return 7;
    case 0x17: OpRla(); return 4;
    case 0x18: JumpRelative<Exact>(); return 12;
    case 0x19: cpu.hl = OpAdd16(AddWordCycles<Exact>(cpu.hl), cpu.de); return 11;
    case 0x1A: LoadA<Exact>(cpu.de); return 7;
    case 0x1B: cpu.de = ThroughIncrementer<Exact>(DecWord(cpu.de)); return 6;
    case 0x1C: SetE(OpInc(GetE())); return 4;
    case 0x1D: SetE(OpDec(GetE())); return 4;
    case 0x1E: SetE(FetchOperand<Exact>()); return 7;
    case 0x1F: OpRra(); return 4;

    case 0x20: return JumpRelativeIf<Exact>(!cpu.flagZ);
    case 0x21: cpu.hl = FetchOperandWord<Exact>(); return 10;
    case 0x22: StoreWord<Exact>(cpu.hl); return 16;
    case 0x23: cpu.hl = ThroughIncrementer<Exact>(IncWord(cpu.hl)); return 6;
    case 0x24: SetH(OpInc(GetH())); return 4;
    case 0x25: SetH(OpDec(GetH())); return 4;
    case 0x26: SetH(FetchOperand<Exact>()); return 7;
    case 0x27: OpDaa(); return 4;
    case 0x28: return JumpRelativeIf<Exact>(cpu.flagZ);
    case 0x29: cpu.hl = OpAdd16(AddWordCycles<Exact>(cpu.hl), cpu.hl); return 11;
    case 0x2A: cpu.hl = LoadWord<Exact>(); return 16;
    case 0x2B: cpu.hl = ThroughIncrementer<Exact>(DecWord(cpu.hl)); return 6;
    case 0x2C: SetL(OpInc(GetL())); return 4;
    case 0x2D: SetL(OpDec(GetL())); return 4;
    case 0x2E: SetL(FetchOperand<Exact>()); return 7;
    case 0x2F: OpCpl(); return 4;

    case 0x30: return JumpRelativeIf<Exact>(!cpu.flagC);
    case 0x31: cpu.sp = FetchOperandWord<Exact>(); return 10;
    case 0x32: StoreA<Exact>(FetchOperandWord<Exact>()); return 13;
    case 0x33: cpu.sp = ThroughIncrementer<Exact>(IncWord(cpu.sp)); return 6;
    case 0x34: WriteCycle<Exact>(cpu.hl, OpInc(ReadModifyCycles<Exact>(cpu.hl))); return 11;
    case 0x35: WriteCycle<Exact>(cpu.hl, OpDec(ReadModifyCycles<Exact>(cpu.hl))); return 11;
    case 0x36: WriteCycle<Exact>(cpu.hl, FetchOperand<Exact>()); return 10;
    case 0x37: OpScf<Exact>(); return 4;
    case 0x38: return JumpRelativeIf<Exact>(cpu.flagC);
    case 0x39: cpu.hl = OpAdd16(AddWordCycles<Exact>(cpu.hl), cpu.sp); return 11;
    case 0x3A: LoadA<Exact>(FetchOperandWord<Exact>()); return 13;
    case 0x3B: cpu.sp = ThroughIncrementer<Exact>(DecWord(cpu.sp)); return 6;
    case 0x3C: cpu.a = OpInc(cpu.a); return 4;
    case 0x3D: cpu.a = OpDec(cpu.a); return 4;
    case 0x3E: cpu.a = FetchOperand<Exact>(); return 7;
    case 0x3F: OpCcf<Exact>(); return 4;

    case 0x40: return 4;
    case 0x41: cpu.b = cpu.c; return 4;
    case 0x42: cpu.b = GetD(); return 4;
    case 0x43: cpu.b = GetE(); return 4;
    case 0x44: cpu.b = GetH(); return 4;
    case 0x45: cpu.b = GetL(); return 4;
    case 0x46: cpu.b = ReadCycle<Exact>(cpu.hl); return 7;
    case 0x47: cpu.b = cpu.a; return 4;
    case 0x48: cpu.c = cpu.b; return 4;
    case 0x49: return 4;
    case 0x4A: cpu.c = GetD(); return 4;
    case 0x4B: cpu.c = GetE(); return 4;
    case 0x4C: cpu.c = GetH(); return 4;
    case 0x4D: cpu.c = GetL(); return 4;
    case 0x4E: cpu.c = ReadCycle<Exact>(cpu.hl); return 7;
    case 0x4F: cpu.c = cpu.a; return 4;

    case 0x50: SetD(cpu.b); return 4;
    case 0x51: SetD(cpu.c); return 4;
    case 0x52: return 4;
    case 0x53: SetD(GetE()); return 4;
    case 0x54: SetD(GetH()); return 4;
    case 0x55: SetD(GetL()); return 4;
    case 0x56: SetD(ReadCycle<Exact>(cpu.hl)); return 7;
    case 0x57: SetD(cpu.a); return 4;
    case 0x58: SetE(cpu.b); return 4;
    case 0x59: SetE(cpu.c); return 4;
    case 0x5A: SetE(GetD()); return 4;
    case 0x5B: return 4;
    case 0x5C: SetE(GetH()); return 4;
    case 0x5D: SetE(GetL()); return 4;
    case 0x5E: SetE(ReadCycle<Exact>(cpu.hl)); return 7;
    case 0x5F: SetE(cpu.a); return 4;

    case 0x60: SetH(cpu.b); return 4;
    case 0x61: SetH(cpu.c); return 4;
    case 0x62: SetH(GetD()); return 4;
    case 0x63: SetH(GetE()); return 4;
    case 0x64: return 4;
    case 0x65: SetH(GetL()); return 4;
    case 0x66: SetH(ReadCycle<Exact>(cpu.hl)); return 7;
    case 0x67: SetH(cpu.a); return 4;
    case 0x68: SetL(cpu.b); return 4;
    case 0x69: SetL(cpu.c); return 4;
    case 0x6A: SetL(GetD()); return 4;
    case 0x6B: SetL(GetE()); return 4;
    case 0x6C: SetL(GetH()); return 4;
    case 0x6D: return 4;
    case 0x6E: SetL(ReadCycle<Exact>(cpu.hl)); return 7;
    case 0x6F: SetL(cpu.a); return 4;

    case 0x70: WriteCycle<Exact>(cpu.hl, cpu.b); return 7;
    case 0x71: WriteCycle<Exact>(cpu.hl, cpu.c); return 7;
    case 0x72: WriteCycle<Exact>(cpu.hl, GetD()); return 7;
    case 0x73: WriteCycle<Exact>(cpu.hl, GetE()); return 7;
    case 0x74: WriteCycle<Exact>(cpu.hl, GetH()); return 7;
    case 0x75: WriteCycle<Exact>(cpu.hl, GetL()); return 7;
    case 0x76: return Halt<Exact>();
    case 0x77: WriteCycle<Exact>(cpu.hl, cpu.a); return 7;
    case 0x78: cpu.a = cpu.b; return 4;
    case 0x79: cpu.a = cpu.c; return 4;
    case 0x7A: cpu.a = GetD(); return 4;
    case 0x7B: cpu.a = GetE(); return 4;
    case 0x7C: cpu.a = GetH(); return 4;
    case 0x7D: cpu.a = GetL(); return 4;
    case 0x7E: cpu.a = ReadCycle<Exact>(cpu.hl); return 7;
    case 0x7F: return 4;

    case 0x80: OpAdd(cpu.b); return 4;
    case 0x81: OpAdd(cpu.c); return 4;
    case 0x82: OpAdd(GetD()); return 4;
    case 0x83: OpAdd(GetE()); return 4;
    case 0x84: OpAdd(GetH()); return 4;
    case 0x85: OpAdd(GetL()); return 4;
    case 0x86: OpAdd(ReadCycle<Exact>(cpu.hl)); return 7;
    case 0x87: OpAdd(cpu.a); return 4;
    case 0x88: OpAdc(cpu.b); return 4;
    case 0x89: OpAdc(cpu.c); return 4;
    case 0x8A: OpAdc(GetD()); return 4;
    case 0x8B: OpAdc(GetE()); return 4;
    case 0x8C: OpAdc(GetH()); return 4;
    case 0x8D: OpAdc(GetL()); return 4;
    case 0x8E: OpAdc(ReadCycle<Exact>(cpu.hl)); return 7;
    case 0x8F: OpAdc(cpu.a); return 4;

    case 0x90: OpSub(cpu.b); return 4;
    case 0x91: OpSub(cpu.c); return 4;
    case 0x92: OpSub(GetD()); return 4;
    case 0x93: OpSub(GetE()); return 4;
    case 0x94: OpSub(GetH()); return 4;
    case 0x95: OpSub(GetL()); return 4;
    case 0x96: OpSub(ReadCycle<Exact>(cpu.hl)); return 7;
    case 0x97: OpSub(cpu.a); return 4;
    case 0x98: OpSbc(cpu.b); return 4;
    case 0x99: OpSbc(cpu.c); return 4;
    case 0x9A: OpSbc(GetD()); return 4;
    case 0x9B: OpSbc(GetE()); return 4;
    case 0x9C: OpSbc(GetH()); return 4;
    case 0x9D: OpSbc(GetL()); return 4;
    case 0x9E: OpSbc(ReadCycle<Exact>(cpu.hl)); return 7;
    case 0x9F: OpSbc(cpu.a); return 4;

    case 0xA0: OpAnd(cpu.b); return 4;
    case 0xA1: OpAnd(cpu.c); return 4;
    case 0xA2: OpAnd(GetD()); return 4;
    case 0xA3: OpAnd(GetE()); return 4;
    case 0xA4: OpAnd(GetH()); return 4;
    case 0xA5: OpAnd(GetL()); return 4;
    case 0xA6: OpAnd(ReadCycle<Exact>(cpu.hl)); return 7;
    case 0xA7: OpAnd(cpu.a); return 4;
    case 0xA8: OpXor(cpu.b); return 4;
    case 0xA9: OpXor(cpu.c); return 4;
    case 0xAA: OpXor(GetD()); return 4;
    case 0xAB: OpXor(GetE()); return 4;
    case 0xAC: OpXor(GetH()); return 4;
    case 0xAD: OpXor(GetL()); return 4;
    case 0xAE: OpXor(ReadCycle<Exact>(cpu.hl)); return 7;
    case 0xAF: OpXor(cpu.a); return 4;

    case 0xB0: OpOr(cpu.b); return 4;
    case 0xB1: OpOr(cpu.c); return 4;
    case 0xB2: OpOr(GetD()); return 4;
    case 0xB3: OpOr(GetE()); return 4;
    case 0xB4: OpOr(GetH()); return 4;
    case 0xB5: OpOr(GetL()); return 4;
    case 0xB6: OpOr(ReadCycle<Exact>(cpu.hl)); return 7;
    case 0xB7: OpOr(cpu.a); return 4;
    case 0xB8: OpCp(cpu.b); return 4;
    case 0xB9: OpCp(cpu.c); return 4;
    case 0xBA: OpCp(GetD()); return 4;
    case 0xBB: OpCp(GetE()); return 4;
    case 0xBC: OpCp(GetH()); return 4;
    case 0xBD: OpCp(GetL()); return 4;
    case 0xBE: OpCp(ReadCycle<Exact>(cpu.hl)); return 7;
    case 0xBF: OpCp(cpu.a); return 4;

    case 0xC0: return ReturnIf<Exact>(!cpu.flagZ);
    case 0xC1: SetBC(PopCycles<Exact>()); return 10;
    case 0xC2: return JumpIf<Exact>(!cpu.flagZ);
    case 0xC3: return JumpIf<Exact>(true);
    case 0xC4: return CallIf<Exact>(!cpu.flagZ);
    case 0xC5: Push<Exact>(GetBC()); return 11;
    case 0xC6: OpAdd(FetchOperand<Exact>()); return 7;
    case 0xC7: return Restart<Exact>(0x00);
    case 0xC8: return ReturnIf<Exact>(cpu.flagZ);
    case 0xC9: Return<Exact>(); return 10;
    case 0xCA: return JumpIf<Exact>(cpu.flagZ);
    case 0xCB: return ExecuteCB<Exact>();
    case 0xCC: return CallIf<Exact>(cpu.flagZ);
    case 0xCD: return CallIf<Exact>(true);
    case 0xCE: OpAdc(FetchOperand<Exact>()); return 7;
    case 0xCF: return Restart<Exact>(0x08);

    case 0xD0: return ReturnIf<Exact>(!cpu.flagC);
    case 0xD1: cpu.de = PopCycles<Exact>(); return 10;
    case 0xD2: return JumpIf<Exact>(!cpu.flagC);
    case 0xD3: OutputA<Exact>(); return 11;
    case 0xD4: return CallIf<Exact>(!cpu.flagC);
    case 0xD5: Push<Exact>(cpu.de); return 11;
    case 0xD6: OpSub(FetchOperand<Exact>()); return 7;
    case 0xD7: return Restart<Exact>(0x10);
    case 0xD8: return ReturnIf<Exact>(cpu.flagC);
    case 0xD9: ExchangeBCDEHL(); return 4;
    case 0xDA: return JumpIf<Exact>(cpu.flagC);
    case 0xDB: InputA<Exact>(); return 11;
    case 0xDC: return CallIf<Exact>(cpu.flagC);
    case 0xDD: return ExecuteIndexed<Exact>(cpu.ix);
    case 0xDE: OpSbc(FetchOperand<Exact>()); return 7;
    case 0xDF: return Restart<Exact>(0x18);

    case 0xE0: return ReturnIf<Exact>(!cpu.flagPV);
    case 0xE1: cpu.hl = PopCycles<Exact>(); return 10;
    case 0xE2: return JumpIf<Exact>(!cpu.flagPV);
    case 0xE3: cpu.hl = ExchangeWithStackTop<Exact>(cpu.hl); return 19;
    case 0xE4: return CallIf<Exact>(!cpu.flagPV);
    case 0xE5: Push<Exact>(cpu.hl); return 11;
    case 0xE6: OpAnd(FetchOperand<Exact>()); return 7;
    case 0xE7: return Restart<Exact>(0x20);
    case 0xE8: return ReturnIf<Exact>(cpu.flagPV);
    case 0xE9: cpu.pc = cpu.hl; return 4;
    case 0xEA: return JumpIf<Exact>(cpu.flagPV);
    case 0xEB: std::swap(cpu.de, cpu.hl); return 4;
    case 0xEC: return CallIf<Exact>(cpu.flagPV);
    case 0xED: return ExecuteED<Exact>();
    case 0xEE: OpXor(FetchOperand<Exact>()); return 7;
    case 0xEF: return Restart<Exact>(0x28);

    case 0xF0: return ReturnIf<Exact>(!cpu.flagS);
    case 0xF1: SetAF(PopCycles<Exact>()); return 10;
    case 0xF2: return JumpIf<Exact>(!cpu.flagS);
    case 0xF3: cpu.iff1 = cpu.iff2 = false; return 4;
    case 0xF4: return CallIf<Exact>(!cpu.flagS);
    case 0xF5: Push<Exact>(GetAF()); return 11;
    case 0xF6: OpOr(FetchOperand<Exact>()); return 7;
    case 0xF7: return Restart<Exact>(0x30);
    case 0xF8: return ReturnIf<Exact>(cpu.flagS);
    case 0xF9: cpu.sp = ThroughIncrementer<Exact>(cpu.hl); return 6;
    case 0xFA: return JumpIf<Exact>(cpu.flagS);
    case 0xFB:
        cpu.iff1 = cpu.iff2 = true;
        if constexpr (Exact) cpu.afterEI = true;
        return 4;
    case 0xFC: return CallIf<Exact>(cpu.flagS);
    case 0xFD: return ExecuteIndexed<Exact>(cpu.iy);
    case 0xFE: OpCp(FetchOperand<Exact>()); return 7;
    case 0xFF: return Restart<Exact>(0x38);
    }
    __builtin_unreachable();
}

// Inlined into RunMachine as well, so that the frame loop keeps no call per instruction. In
// exact mode the bus cycles have advanced the counter already, and Q follows the instruction.
template <bool Exact> HOT_INLINE int32_t StepOneInstruction() {
    if constexpr (Exact) {
        const int32_t start = frameClock.tstateCounter;
        cpu.afterEI = false;
        cpu.halted = false;
        ExecuteUnprefixed<true>(FetchOpcode<true>());
        cpu.qIsF = cpu.flagsWritten;
        cpu.q = 0;
        return frameClock.tstateCounter - start;
    } else {
        ++cpu.rLow;
        int32_t t = ExecuteUnprefixed<false>(FetchByte());
        frameClock.tstateCounter += t;
        return t;
    }
}

// The chip's acknowledge: an M1 cycle of 7 T-states with a refresh, the push of PC, and in IM 2
// the read of the vector at I * 256 + 0xFF (the idle bus reads 0xFF; IM 0 executes that byte,
// RST 38). A HALT is left first.
int32_t AcceptInterruptExactly() {
    const int32_t start = frameClock.tstateCounter;
    if (cpu.halted) {
        cpu.pc = uint16_t(cpu.pc + 1);
        cpu.halted = false;
    }
    cpu.iff1 = cpu.iff2 = false;
    ++cpu.rLow;
    HoldIfContended(cpu.pc);
    frameClock.tstateCounter += 7;
    PushCycles<true>(cpu.pc);
    if (cpu.im == 2)
        cpu.pc = ReadWordCycles<true>(uint16_t(cpu.i << 8 | 0xFF));
    else
        cpu.pc = 0x0038;
    cpu.wz = cpu.pc;
    cpu.q = 0;
    cpu.qIsF = false;
    return frameClock.tstateCounter - start;
}

// INT is active from the frame's start until the counter reaches interruptEnd; the chip
// samples it at the end of each instruction, and not right after EI (nor after a prefix, which
// the executors run within the same step as the instruction it leads).
HOT_INLINE int32_t StepAtBoundary(int32_t interruptEnd) {
    if (cpu.iff1 && !cpu.afterEI && frameClock.tstateCounter < interruptEnd)
        return AcceptInterruptExactly();
    if (AtTapeRoutines(cpu.pc)) RunTapeTrap();
    return StepOneInstruction<true>();
}

// One frame's instructions, until the counter reaches 0.
template <bool Exact> void RunFrame() {
    if constexpr (Exact) {
        const int32_t interruptEnd = InterruptLength() - frameClock.tstatesPerFrame;
        while (frameClock.tstateCounter < 0)
            SoundTick(StepAtBoundary(interruptEnd));
    } else {
        while (frameClock.tstateCounter < 0) {
            if (AtTapeRoutines(cpu.pc)) RunTapeTrap();
            SoundTick(StepOneInstruction<false>());
        }
    }
}

} // namespace

template <bool Exact> int32_t ExecuteOpcode(uint8_t op) {
    return ExecuteUnprefixed<Exact>(op);
}
template int32_t ExecuteOpcode<true>(uint8_t op);

namespace {
// Apart, so that the exact executor is not inlined into the simplified one's path.
__attribute__((noinline)) int32_t StepExactInstruction() {
    return StepOneInstruction<true>();
}
} // namespace

int32_t StepExactBoundary() {
    return StepAtBoundary(InterruptLength() - frameClock.tstatesPerFrame);
}

int32_t StepInstruction() {
    if (hardware.exact) [[unlikely]]
        return StepExactInstruction();
    return StepOneInstruction<false>();
}

// The mode is read at each frame start. Simplified, the interrupt's own T-states are
// subtracted along with the frame, so the next frame runs that many more T-states of
// instructions, and they never reach SoundTick; exact, the interrupt is one more step of the
// frame (EndOfFrame takes none).
void RunMachine() {
    frameClock.tstateFrameBase +=
        frameClock.tstateCounter + frameClock.tstatesPerFrame; // the clock never runs backwards
    frameClock.tstateCounter = -frameClock.tstatesPerFrame;
    for (;;) {
        if (hardware.exact)
            RunFrame<true>();
        else
            RunFrame<false>();
        int32_t interruptTstates = EndOfFrame();
        const int32_t restart = interruptTstates + frameClock.tstatesPerFrame;
        frameClock.tstateCounter -= restart;
        frameClock.tstateFrameBase +=
            restart + interruptTstates; // the interrupt's own time passes too
        if (machineStopRequested) return;
    }
}
