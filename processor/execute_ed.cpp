// ED-prefixed instructions: port I/O through BC, 16-bit arithmetic and loads, interrupt control,
// the I and R transfers, RLD/RRD and the block instructions.
#include "machine/ports.h"
#include "platform/platform.h"
#include "processor/execute.h"
#include "processor/flags.h"
#include "processor/memory.h"

#include <string>

namespace {

// Block steps. The repeating forms run one step per call and rewind PC onto the ED byte, so
// the main loop counts refresh, sound and frame ends between repetitions.

void StepTransfer(bool increment) {
    WriteByte(cpuDE, ReadByte(cpuHL));
    cpuDE = increment ? IncWord(cpuDE) : DecWord(cpuDE);
    cpuHL = increment ? IncWord(cpuHL) : DecWord(cpuHL);
    uint16_t count = DecWord(GetBC());
    SetBC(count);
    flagH = false;
    flagN = false;
    flagPV = count != 0;
}

void StepCompare(bool increment) {
    bool carry = flagC;
    OpCp(ReadByte(cpuHL));
    cpuHL = increment ? IncWord(cpuHL) : DecWord(cpuHL);
    uint16_t count = DecWord(GetBC());
    SetBC(count);
    flagPV = count != 0;
    flagC = carry;
}

void StepInput(bool increment) {
    uint8_t value = PortIn(GetBC());
    WriteByte(cpuHL, value);
    cpuB = DecByte(cpuB);
    cpuHL = increment ? IncWord(cpuHL) : DecWord(cpuHL);
    flagZ = cpuB == 0;
    flagN = true;
}

void StepOutput(bool increment) {
    // The port carries the already decremented B.
    cpuB = DecByte(cpuB);
    uint8_t value = ReadByte(cpuHL);
    PortOut(GetBC(), value);
    cpuHL = increment ? IncWord(cpuHL) : DecWord(cpuHL);
    flagZ = cpuB == 0;
    flagN = true;
}

int32_t RepeatTransfer(bool increment) {
    StepTransfer(increment);
    if (!flagPV) return 16;
    cpuPC = uint16_t(cpuPC - 2);
    return 21;
}

int32_t RepeatCompare(bool increment) {
    StepCompare(increment);
    if (!flagPV || flagZ) return 16;
    cpuPC = uint16_t(cpuPC - 2);
    return 21;
}

// The repeating port forms show Z set on every step, not only on the last.
int32_t RepeatPortStep() {
    bool done = cpuB == 0;
    flagZ = true;
    if (done) return 16;
    cpuPC = uint16_t(cpuPC - 2);
    return 21;
}

int32_t ReportUnknown(uint8_t op) {
    currentPlatform->ShowMessage("Unknown ED instruction " + std::to_string(op) + " at " +
                                     std::to_string(cpuPC),
                                 MessageIcon::None);
    return 8;
}

} // namespace

int32_t ExecuteED() {
    ++cpuRLow;
    uint8_t op = FetchByte();
    switch (op) {
    // IN r,(C), IN (C)
    case 0x40: cpuB = OpInC(); return 12;
    case 0x48: cpuC = OpInC(); return 12;
    case 0x50: SetD(OpInC()); return 12;
    case 0x58: SetE(OpInC()); return 12;
    case 0x60: SetH(OpInC()); return 12;
    case 0x68: SetL(OpInC()); return 12;
    case 0x70: OpInC(); return 12;
    case 0x78: cpuA = OpInC(); return 12;

    // OUT (C),r, OUT (C),0
    case 0x41: PortOut(GetBC(), cpuB); return 12;
    case 0x49: PortOut(GetBC(), cpuC); return 12;
    case 0x51: PortOut(GetBC(), GetD()); return 12;
    case 0x59: PortOut(GetBC(), GetE()); return 12;
    case 0x61: PortOut(GetBC(), GetH()); return 12;
    case 0x69: PortOut(GetBC(), GetL()); return 12;
    case 0x71: PortOut(GetBC(), 0); return 12;
    case 0x79: PortOut(GetBC(), cpuA); return 12;

    // SBC HL,rr and ADC HL,rr
    case 0x42: cpuHL = OpSbc16(cpuHL, GetBC()); return 15;
    case 0x52: cpuHL = OpSbc16(cpuHL, cpuDE); return 15;
    case 0x62: cpuHL = OpSbc16(cpuHL, cpuHL); return 15;
    case 0x72: cpuHL = OpSbc16(cpuHL, cpuSP); return 15;
    case 0x4A: cpuHL = OpAdc16(cpuHL, GetBC()); return 15;
    case 0x5A: cpuHL = OpAdc16(cpuHL, cpuDE); return 15;
    case 0x6A: cpuHL = OpAdc16(cpuHL, cpuHL); return 15;
    case 0x7A: cpuHL = OpAdc16(cpuHL, cpuSP); return 15;

    // LD (nn),rr and LD rr,(nn)
    case 0x43: WriteWord(FetchWord(), GetBC()); return 20;
    case 0x53: WriteWord(FetchWord(), cpuDE); return 20;
    case 0x63: WriteWord(FetchWord(), cpuHL); return 20;
    case 0x73: WriteWord(FetchWord(), cpuSP); return 20;
    case 0x4B: SetBC(ReadWord(FetchWord())); return 20;
    case 0x5B: cpuDE = ReadWord(FetchWord()); return 20;
    case 0x6B: cpuHL = ReadWord(FetchWord()); return 20;
    case 0x7B: cpuSP = ReadWord(FetchWord()); return 20;

    case 0x44:
    case 0x4C:
    case 0x54:
    case 0x5C:
    case 0x64:
    case 0x6C:
    case 0x74:
    case 0x7C: OpNeg(); return 8;

    // RETN and RETI both restore IFF1 from IFF2.
    case 0x45:
    case 0x4D:
    case 0x55:
    case 0x5D:
    case 0x65:
    case 0x6D:
    case 0x75:
    case 0x7D:
        cpuIFF1 = cpuIFF2;
        PopPC();
        return 14;

    case 0x46:
    case 0x4E:
    case 0x66:
    case 0x6E: cpuIM = 0; return 8;
    case 0x56:
    case 0x76: cpuIM = 1; return 8;
    case 0x5E:
    case 0x7E: cpuIM = 2; return 8;

    case 0x47: cpuI = cpuA; return 9;
    case 0x4F:
        cpuRHigh = cpuA;
        cpuRLow = cpuA;
        return 9;
    case 0x57: OpLdAI(); return 9;
    case 0x5F: OpLdAR(); return 9;
    case 0x67: OpRrd(); return 18;
    case 0x6F: OpRld(); return 18;

    case 0xA0: StepTransfer(true); return 16;
    case 0xA8: StepTransfer(false); return 16;
    case 0xA1: StepCompare(true); return 16;
    case 0xA9: StepCompare(false); return 16;
    case 0xA2: StepInput(true); return 16;
    case 0xAA: StepInput(false); return 16;
    case 0xA3: StepOutput(true); return 16;
    case 0xAB: StepOutput(false); return 16;

    case 0xB0: return RepeatTransfer(true);
    case 0xB8: return RepeatTransfer(false);
    case 0xB1: return RepeatCompare(true);
    case 0xB9: return RepeatCompare(false);
    case 0xB2: StepInput(true); return RepeatPortStep();
    case 0xBA: StepInput(false); return RepeatPortStep();
    case 0xB3: StepOutput(true); return RepeatPortStep();
    case 0xBB: StepOutput(false); return RepeatPortStep();

    // A second ED byte does nothing and takes no time.
    case 0xED: return 0;

    case 0x77:
    case 0xBC:
    case 0xBD:
    case 0xBE:
    case 0xBF: return ReportUnknown(op);

    default:
        // 00-3F, 7F-9F and the gaps among the block codes run as 8-T-state no-ops; C0-FF
        // (other than ED) are reported.
        if (op >= 0xC0) return ReportUnknown(op);
        return 8;
    }
}
