// The frame loop and the unprefixed instructions.
#include "machine/models.h"
#include "machine/ports.h"
#include "processor/execute.h"
#include "processor/flags.h"
#include "processor/frame.h"
#include "processor/memory.h"
#include "processor/registers.h"
#include "sound/wave_output.h"

#include <algorithm>
#include <utility>

int32_t tstateCounter;
int64_t tstateFrameBase;
bool machineStopRequested;

namespace {

// Fetches the displacement and jumps relative to the address after it.
HOT_INLINE void JumpRelative() {
    int8_t e = int8_t(FetchByte());
    cpuPC = uint16_t(cpuPC + e);
}

HOT_INLINE int32_t JumpRelativeIf(bool condition) {
    if (condition) {
        JumpRelative();
        return 12;
    }
    cpuPC = IncWord(cpuPC);
    return 7;
}

// Not-taken jumps and calls skip their operand unread.
HOT_INLINE int32_t JumpIf(bool condition) {
    cpuPC = condition ? ReadWord(cpuPC) : uint16_t(cpuPC + 2);
    return 10;
}

// The return address is pushed before the operand is read.
HOT_INLINE int32_t CallIf(bool condition) {
    if (!condition) {
        cpuPC = uint16_t(cpuPC + 2);
        return 10;
    }
    PushWord(uint16_t(cpuPC + 2));
    cpuPC = ReadWord(cpuPC);
    return 17;
}

HOT_INLINE int32_t ReturnIf(bool condition) {
    if (!condition) return 5;
    PopPC();
    return 11;
}

HOT_INLINE int32_t Restart(uint16_t address) {
    PushPC();
    cpuPC = address;
    return 11;
}

// The rest of the frame as 4-T-state NOPs: the smallest count that brings the counter to 0 or
// more. At least one, so that a HALT outside the frame loop still takes its own 4 T-states.
HOT_INLINE int32_t Halt() {
    int32_t c = tstateCounter;
    int32_t h = std::max(1, 1 - (c + 1) / 4);
    cpuRLow += uint32_t(h - 1);
    return 4 * h;
}

HOT_INLINE int32_t Indexed(uint16_t& indexRegister) {
    cpuIndex = indexRegister;
    int32_t t = ExecuteIndexed();
    indexRegister = cpuIndex;
    return t;
}

HOT_INLINE int32_t ExecuteUnprefixed(uint8_t op) {
    switch (op) {
    case 0x00: return 4;
    case 0x01: SetBC(FetchWord()); return 10;
    case 0x02: WriteByte(GetBC(), cpuA); return 7;
    case 0x03: SetBC(IncWord(GetBC())); return 6;
    case 0x04: cpuB = OpInc(cpuB); return 4;
    case 0x05: cpuB = OpDec(cpuB); return 4;
    case 0x06: cpuB = FetchByte(); return 7;
    case 0x07: OpRlca(); return 4;
    case 0x08: ExchangeAF(); return 4;
    case 0x09: cpuHL = OpAdd16(cpuHL, GetBC()); return 11;
    case 0x0A: cpuA = ReadByte(GetBC()); return 7;
    case 0x0B: SetBC(DecWord(GetBC())); return 6;
    case 0x0C: cpuC = OpInc(cpuC); return 4;
    case 0x0D: cpuC = OpDec(cpuC); return 4;
    case 0x0E: cpuC = FetchByte(); return 7;
    case 0x0F: OpRrca(); return 4;

    case 0x10:
        cpuB = DecByte(cpuB);
        if (cpuB != 0) {
            JumpRelative();
            return 13;
        }
        cpuPC = IncWord(cpuPC);
        return 8;
    case 0x11: cpuDE = FetchWord(); return 10;
    case 0x12: WriteByte(cpuDE, cpuA); return 7;
    case 0x13: cpuDE = IncWord(cpuDE); return 6;
    case 0x14: SetD(OpInc(GetD())); return 4;
    case 0x15: SetD(OpDec(GetD())); return 4;
    case 0x16: SetD(FetchByte()); return 7;
    case 0x17: OpRla(); return 4;
    case 0x18: JumpRelative(); return 12;
    case 0x19: cpuHL = OpAdd16(cpuHL, cpuDE); return 11;
    case 0x1A: cpuA = ReadByte(cpuDE); return 7;
    case 0x1B: cpuDE = DecWord(cpuDE); return 6;
    case 0x1C: SetE(OpInc(GetE())); return 4;
    case 0x1D: SetE(OpDec(GetE())); return 4;
    case 0x1E: SetE(FetchByte()); return 7;
    case 0x1F: OpRra(); return 4;

    case 0x20: return JumpRelativeIf(!flagZ);
    case 0x21: cpuHL = FetchWord(); return 10;
    case 0x22: WriteWord(FetchWord(), cpuHL); return 16;
    case 0x23: cpuHL = IncWord(cpuHL); return 6;
    case 0x24: SetH(OpInc(GetH())); return 4;
    case 0x25: SetH(OpDec(GetH())); return 4;
    case 0x26: SetH(FetchByte()); return 7;
    case 0x27: OpDaa(); return 4;
    case 0x28: return JumpRelativeIf(flagZ);
    case 0x29: cpuHL = OpAdd16(cpuHL, cpuHL); return 11;
    case 0x2A: cpuHL = ReadWord(FetchWord()); return 16;
    case 0x2B: cpuHL = DecWord(cpuHL); return 6;
    case 0x2C: SetL(OpInc(GetL())); return 4;
    case 0x2D: SetL(OpDec(GetL())); return 4;
    case 0x2E: SetL(FetchByte()); return 7;
    case 0x2F: OpCpl(); return 4;

    case 0x30: return JumpRelativeIf(!flagC);
    case 0x31: cpuSP = FetchWord(); return 10;
    case 0x32: WriteByte(FetchWord(), cpuA); return 13;
    case 0x33: cpuSP = IncWord(cpuSP); return 6;
    case 0x34: WriteByte(cpuHL, OpInc(ReadByte(cpuHL))); return 11;
    case 0x35: WriteByte(cpuHL, OpDec(ReadByte(cpuHL))); return 11;
    case 0x36: WriteByte(cpuHL, FetchByte()); return 10;
    case 0x37: OpScf(); return 4;
    case 0x38: return JumpRelativeIf(flagC);
    case 0x39: cpuHL = OpAdd16(cpuHL, cpuSP); return 11;
    case 0x3A: cpuA = ReadByte(FetchWord()); return 13;
    case 0x3B: cpuSP = DecWord(cpuSP); return 6;
    case 0x3C: cpuA = OpInc(cpuA); return 4;
    case 0x3D: cpuA = OpDec(cpuA); return 4;
    case 0x3E: cpuA = FetchByte(); return 7;
    case 0x3F: OpCcf(); return 4;

    case 0x40: return 4;
    case 0x41: cpuB = cpuC; return 4;
    case 0x42: cpuB = GetD(); return 4;
    case 0x43: cpuB = GetE(); return 4;
    case 0x44: cpuB = GetH(); return 4;
    case 0x45: cpuB = GetL(); return 4;
    case 0x46: cpuB = ReadByte(cpuHL); return 7;
    case 0x47: cpuB = cpuA; return 4;
    case 0x48: cpuC = cpuB; return 4;
    case 0x49: return 4;
    case 0x4A: cpuC = GetD(); return 4;
    case 0x4B: cpuC = GetE(); return 4;
    case 0x4C: cpuC = GetH(); return 4;
    case 0x4D: cpuC = GetL(); return 4;
    case 0x4E: cpuC = ReadByte(cpuHL); return 7;
    case 0x4F: cpuC = cpuA; return 4;

    case 0x50: SetD(cpuB); return 4;
    case 0x51: SetD(cpuC); return 4;
    case 0x52: return 4;
    case 0x53: SetD(GetE()); return 4;
    case 0x54: SetD(GetH()); return 4;
    case 0x55: SetD(GetL()); return 4;
    case 0x56: SetD(ReadByte(cpuHL)); return 7;
    case 0x57: SetD(cpuA); return 4;
    case 0x58: SetE(cpuB); return 4;
    case 0x59: SetE(cpuC); return 4;
    case 0x5A: SetE(GetD()); return 4;
    case 0x5B: return 4;
    case 0x5C: SetE(GetH()); return 4;
    case 0x5D: SetE(GetL()); return 4;
    case 0x5E: SetE(ReadByte(cpuHL)); return 7;
    case 0x5F: SetE(cpuA); return 4;

    case 0x60: SetH(cpuB); return 4;
    case 0x61: SetH(cpuC); return 4;
    case 0x62: SetH(GetD()); return 4;
    case 0x63: SetH(GetE()); return 4;
    case 0x64: return 4;
    case 0x65: SetH(GetL()); return 4;
    case 0x66: SetH(ReadByte(cpuHL)); return 7;
    case 0x67: SetH(cpuA); return 4;
    case 0x68: SetL(cpuB); return 4;
    case 0x69: SetL(cpuC); return 4;
    case 0x6A: SetL(GetD()); return 4;
    case 0x6B: SetL(GetE()); return 4;
    case 0x6C: SetL(GetH()); return 4;
    case 0x6D: return 4;
    case 0x6E: SetL(ReadByte(cpuHL)); return 7;
    case 0x6F: SetL(cpuA); return 4;

    case 0x70: WriteByte(cpuHL, cpuB); return 7;
    case 0x71: WriteByte(cpuHL, cpuC); return 7;
    case 0x72: WriteByte(cpuHL, GetD()); return 7;
    case 0x73: WriteByte(cpuHL, GetE()); return 7;
    case 0x74: WriteByte(cpuHL, GetH()); return 7;
    case 0x75: WriteByte(cpuHL, GetL()); return 7;
    case 0x76: return Halt();
    case 0x77: WriteByte(cpuHL, cpuA); return 7;
    case 0x78: cpuA = cpuB; return 4;
    case 0x79: cpuA = cpuC; return 4;
    case 0x7A: cpuA = GetD(); return 4;
    case 0x7B: cpuA = GetE(); return 4;
    case 0x7C: cpuA = GetH(); return 4;
    case 0x7D: cpuA = GetL(); return 4;
    case 0x7E: cpuA = ReadByte(cpuHL); return 7;
    case 0x7F: return 4;

    case 0x80: OpAdd(cpuB); return 4;
    case 0x81: OpAdd(cpuC); return 4;
    case 0x82: OpAdd(GetD()); return 4;
    case 0x83: OpAdd(GetE()); return 4;
    case 0x84: OpAdd(GetH()); return 4;
    case 0x85: OpAdd(GetL()); return 4;
    case 0x86: OpAdd(ReadByte(cpuHL)); return 7;
    case 0x87: OpAdd(cpuA); return 4;
    case 0x88: OpAdc(cpuB); return 4;
    case 0x89: OpAdc(cpuC); return 4;
    case 0x8A: OpAdc(GetD()); return 4;
    case 0x8B: OpAdc(GetE()); return 4;
    case 0x8C: OpAdc(GetH()); return 4;
    case 0x8D: OpAdc(GetL()); return 4;
    case 0x8E: OpAdc(ReadByte(cpuHL)); return 7;
    case 0x8F: OpAdc(cpuA); return 4;

    case 0x90: OpSub(cpuB); return 4;
    case 0x91: OpSub(cpuC); return 4;
    case 0x92: OpSub(GetD()); return 4;
    case 0x93: OpSub(GetE()); return 4;
    case 0x94: OpSub(GetH()); return 4;
    case 0x95: OpSub(GetL()); return 4;
    case 0x96: OpSub(ReadByte(cpuHL)); return 7;
    case 0x97: OpSub(cpuA); return 4;
    case 0x98: OpSbc(cpuB); return 4;
    case 0x99: OpSbc(cpuC); return 4;
    case 0x9A: OpSbc(GetD()); return 4;
    case 0x9B: OpSbc(GetE()); return 4;
    case 0x9C: OpSbc(GetH()); return 4;
    case 0x9D: OpSbc(GetL()); return 4;
    case 0x9E: OpSbc(ReadByte(cpuHL)); return 7;
    case 0x9F: OpSbc(cpuA); return 4;

    case 0xA0: OpAnd(cpuB); return 4;
    case 0xA1: OpAnd(cpuC); return 4;
    case 0xA2: OpAnd(GetD()); return 4;
    case 0xA3: OpAnd(GetE()); return 4;
    case 0xA4: OpAnd(GetH()); return 4;
    case 0xA5: OpAnd(GetL()); return 4;
    case 0xA6: OpAnd(ReadByte(cpuHL)); return 7;
    case 0xA7: OpAnd(cpuA); return 4;
    case 0xA8: OpXor(cpuB); return 4;
    case 0xA9: OpXor(cpuC); return 4;
    case 0xAA: OpXor(GetD()); return 4;
    case 0xAB: OpXor(GetE()); return 4;
    case 0xAC: OpXor(GetH()); return 4;
    case 0xAD: OpXor(GetL()); return 4;
    case 0xAE: OpXor(ReadByte(cpuHL)); return 7;
    case 0xAF: OpXor(cpuA); return 4;

    case 0xB0: OpOr(cpuB); return 4;
    case 0xB1: OpOr(cpuC); return 4;
    case 0xB2: OpOr(GetD()); return 4;
    case 0xB3: OpOr(GetE()); return 4;
    case 0xB4: OpOr(GetH()); return 4;
    case 0xB5: OpOr(GetL()); return 4;
    case 0xB6: OpOr(ReadByte(cpuHL)); return 7;
    case 0xB7: OpOr(cpuA); return 4;
    case 0xB8: OpCp(cpuB); return 4;
    case 0xB9: OpCp(cpuC); return 4;
    case 0xBA: OpCp(GetD()); return 4;
    case 0xBB: OpCp(GetE()); return 4;
    case 0xBC: OpCp(GetH()); return 4;
    case 0xBD: OpCp(GetL()); return 4;
    case 0xBE: OpCp(ReadByte(cpuHL)); return 7;
    case 0xBF: OpCp(cpuA); return 4;

    case 0xC0: return ReturnIf(!flagZ);
    case 0xC1: SetBC(PopWord()); return 10;
    case 0xC2: return JumpIf(!flagZ);
    case 0xC3: cpuPC = ReadWord(cpuPC); return 10;
    case 0xC4: return CallIf(!flagZ);
    case 0xC5: PushWord(GetBC()); return 11;
    case 0xC6: OpAdd(FetchByte()); return 7;
    case 0xC7: return Restart(0x00);
    case 0xC8: return ReturnIf(flagZ);
    case 0xC9: PopPC(); return 10;
    case 0xCA: return JumpIf(flagZ);
    case 0xCB: return ExecuteCB();
    case 0xCC: return CallIf(flagZ);
    case 0xCD: return CallIf(true);
    case 0xCE: OpAdc(FetchByte()); return 7;
    case 0xCF: return Restart(0x08);

    case 0xD0: return ReturnIf(!flagC);
    case 0xD1: cpuDE = PopWord(); return 10;
    case 0xD2: return JumpIf(!flagC);
    case 0xD3: PortOut(FetchByte(), cpuA); return 11;
    case 0xD4: return CallIf(!flagC);
    case 0xD5: PushWord(cpuDE); return 11;
    case 0xD6: OpSub(FetchByte()); return 7;
    case 0xD7: return Restart(0x10);
    case 0xD8: return ReturnIf(flagC);
    case 0xD9: ExchangeBCDEHL(); return 4;
    case 0xDA: return JumpIf(flagC);
    case 0xDB: cpuA = PortIn(uint16_t(cpuA << 8 | FetchByte())); return 11;
    case 0xDC: return CallIf(flagC);
    case 0xDD: return Indexed(cpuIX);
    case 0xDE: OpSbc(FetchByte()); return 7;
    case 0xDF: return Restart(0x18);

    case 0xE0: return ReturnIf(!flagPV);
    case 0xE1: cpuHL = PopWord(); return 10;
    case 0xE2: return JumpIf(!flagPV);
    case 0xE3: {
        uint16_t t = cpuHL;
        cpuHL = ReadWord(cpuSP);
        WriteWord(cpuSP, t);
        return 19;
    }
    case 0xE4: return CallIf(!flagPV);
    case 0xE5: PushWord(cpuHL); return 11;
    case 0xE6: OpAnd(FetchByte()); return 7;
    case 0xE7: return Restart(0x20);
    case 0xE8: return ReturnIf(flagPV);
    case 0xE9: cpuPC = cpuHL; return 4;
    case 0xEA: return JumpIf(flagPV);
    case 0xEB: std::swap(cpuDE, cpuHL); return 4;
    case 0xEC: return CallIf(flagPV);
    case 0xED: return ExecuteED();
    case 0xEE: OpXor(FetchByte()); return 7;
    case 0xEF: return Restart(0x28);

    case 0xF0: return ReturnIf(!flagS);
    case 0xF1: SetAF(PopWord()); return 10;
    case 0xF2: return JumpIf(!flagS);
    case 0xF3: cpuIFF1 = cpuIFF2 = false; return 4;
    case 0xF4: return CallIf(!flagS);
    case 0xF5: PushWord(GetAF()); return 11;
    case 0xF6: OpOr(FetchByte()); return 7;
    case 0xF7: return Restart(0x30);
    case 0xF8: return ReturnIf(flagS);
    case 0xF9: cpuSP = cpuHL; return 6;
    case 0xFA: return JumpIf(flagS);
    case 0xFB: cpuIFF1 = cpuIFF2 = true; return 4;
    case 0xFC: return CallIf(flagS);
    case 0xFD: return Indexed(cpuIY);
    case 0xFE: OpCp(FetchByte()); return 7;
    case 0xFF: return Restart(0x38);
    }
    __builtin_unreachable();
}

// Inlined into RunMachine as well, so that the frame loop keeps no call per instruction.
HOT_INLINE int32_t StepOneInstruction() {
    ++cpuRLow;
    int32_t t = ExecuteUnprefixed(FetchByte());
    tstateCounter += t;
    return t;
}

} // namespace

int32_t StepInstruction() {
    return StepOneInstruction();
}

// The interrupt's own T-states are subtracted along with the frame, so the next frame runs
// that many more T-states of instructions; they never reach SoundTick.
void RunMachine() {
    tstateFrameBase += tstateCounter + tstatesPerFrame; // the clock never runs backwards
    tstateCounter = -tstatesPerFrame;
    for (;;) {
        if (tstateCounter >= 0) {
            int32_t interruptTstates = EndOfFrame();
            const int32_t restart = interruptTstates + tstatesPerFrame;
            tstateCounter -= restart;
            tstateFrameBase += restart + interruptTstates; // the interrupt's own time passes too
            if (machineStopRequested) return;
        }
        SoundTick(StepOneInstruction());
    }
}
