#pragma once
// ED-prefixed instructions: port I/O through BC, 16-bit arithmetic and loads, interrupt control,
// the I and R transfers, RLD/RRD and the block instructions.
#include "platform/platform.h"
#include "processor/bus.h"
#include "processor/execute.h"
#include "processor/flags.h"

#include <array>
#include <string>

// Second bytes whose instruction writes F, for Q: IN r,(C), ADC/SBC HL, NEG, LD A,I and
// LD A,R, RRD/RLD and the block instructions.
constexpr std::array<bool, 256> BuildEDWritesFlags() {
    std::array<bool, 256> writes{};
    for (int op = 0x40; op < 0x80; ++op)
        writes[op] = (op & 7) == 0 || (op & 7) == 2 || (op & 7) == 4;
    writes[0x57] = writes[0x5F] = writes[0x67] = writes[0x6F] = true;
    for (int op = 0xA0; op < 0xC0; ++op)
        writes[op] = (op & 4) == 0;
    return writes;
}
inline constexpr std::array<bool, 256> edWritesFlags = BuildEDWritesFlags();

HOT_INLINE uint16_t StepAddress(uint16_t address, bool increment) {
    return increment ? IncWord(address) : DecWord(address);
}

// Block steps. The repeating forms run one step per call and rewind PC onto the ED byte, so
// the main loop counts refresh, sound and frame ends between repetitions.
//
// In exact mode the flags are the chip's: for LDI bits 5 and 3 are bits 1 and 3 of A + the
// byte; for CPI of A - the byte - H; for the port steps S, Z, 5 and 3 follow B, N is bit 7 of
// the byte, H and C the carry of k = the byte + the C or L the step saw, and P/V the parity of
// (k AND 7) XOR B.

// Returns the written address, on the bus for the chip's closing T-states.
template <class Bus> HOT_INLINE uint16_t StepTransfer(bool increment) {
    const uint16_t destination = cpu.de;
    const uint8_t value = ReadCycle<Bus>(cpu.hl);
    WriteCycle<Bus>(destination, value);
    IdleCycles<Bus>(destination, 2);
    cpu.de = StepAddress(cpu.de, increment);
    cpu.hl = StepAddress(cpu.hl, increment);
    uint16_t count = DecWord(GetBC());
    SetBC(count);
    cpu.flagH = false;
    cpu.flagN = false;
    cpu.flagPV = count != 0;
    if constexpr (Bus::exact) {
        const uint8_t n = uint8_t(cpu.a + value);
        cpu.flag5 = n & 0x02;
        cpu.flag3 = n & 0x08;
    }
    return destination;
}

// Returns the compared address, on the bus for the chip's closing T-states.
template <class Bus> HOT_INLINE uint16_t StepCompare(bool increment) {
    const uint16_t source = cpu.hl;
    bool carry = cpu.flagC;
    const uint8_t value = ReadCycle<Bus>(source);
    IdleCycles<Bus>(source, 5);
    OpCp(value);
    cpu.hl = StepAddress(cpu.hl, increment);
    uint16_t count = DecWord(GetBC());
    SetBC(count);
    cpu.flagPV = count != 0;
    cpu.flagC = carry;
    if constexpr (Bus::exact) {
        const uint8_t n = uint8_t(cpu.a - value - (cpu.flagH ? 1 : 0));
        cpu.flag5 = n & 0x02;
        cpu.flag3 = n & 0x08;
        cpu.wz = StepAddress(cpu.wz, increment);
    }
    return source;
}

HOT_INLINE void SetPortStepFlags(uint8_t value, unsigned k) {
    SetFlagsSZ53(cpu.b);
    cpu.flagN = value & 0x80;
    cpu.flagH = cpu.flagC = k > 0xFF;
    cpu.flagPV = parityTable[(k & 7) ^ cpu.b];
}

// The port steps return the byte moved.
template <class Bus> HOT_INLINE uint8_t StepInput(bool increment) {
    const uint16_t destination = cpu.hl;
    IdleCycles<Bus>(IRAddress(), 1);
    uint8_t value = InputCycle<Bus>(GetBC());
    SetMemptr<Bus>(StepAddress(GetBC(), increment));
    WriteCycle<Bus>(destination, value);
    cpu.b = DecByte(cpu.b);
    cpu.hl = StepAddress(cpu.hl, increment);
    if constexpr (Bus::exact) {
        SetPortStepFlags(value, value + unsigned(uint8_t(increment ? cpu.c + 1 : cpu.c - 1)));
    } else {
        cpu.flagZ = cpu.b == 0;
        cpu.flagN = true;
    }
    return value;
}

template <class Bus> HOT_INLINE uint8_t StepOutput(bool increment) {
    IdleCycles<Bus>(IRAddress(), 1);
    // The port carries the already decremented B.
    cpu.b = DecByte(cpu.b);
    uint8_t value = ReadCycle<Bus>(cpu.hl);
    OutputCycle<Bus>(GetBC(), value);
    SetMemptr<Bus>(StepAddress(GetBC(), increment));
    cpu.hl = StepAddress(cpu.hl, increment);
    if constexpr (Bus::exact) {
        SetPortStepFlags(value, value + unsigned(GetL()));
    } else {
        cpu.flagZ = cpu.b == 0;
        cpu.flagN = true;
    }
    return value;
}

// A repeating step of the chip ends with five more T-states, in which PC is taken back onto
// the ED byte and bits 5 and 3 of F come from PC's high byte; MEMPTR becomes PC + 1 for the
// transfers and compares.
template <class Bus> HOT_INLINE void RepeatExactly(uint16_t busAddress) {
    IdleCycles<Bus>(busAddress, 5);
    cpu.pc = uint16_t(cpu.pc - 2);
    SetFlags53FromHighByte(cpu.pc);
}

template <class Bus> HOT_INLINE int32_t RepeatTransfer(bool increment) {
    const uint16_t destination = StepTransfer<Bus>(increment);
    if (!cpu.flagPV) return 16;
    if constexpr (Bus::exact) {
        RepeatExactly<Bus>(destination);
        cpu.wz = uint16_t(cpu.pc + 1);
    } else {
        cpu.pc = uint16_t(cpu.pc - 2);
    }
    return 21;
}

template <class Bus> HOT_INLINE int32_t RepeatCompare(bool increment) {
    const uint16_t source = StepCompare<Bus>(increment);
    if (!cpu.flagPV || cpu.flagZ) return 16;
    if constexpr (Bus::exact) {
        RepeatExactly<Bus>(source);
        cpu.wz = uint16_t(cpu.pc + 1);
    } else {
        cpu.pc = uint16_t(cpu.pc - 2);
    }
    return 21;
}

// The simplified repeating port forms show Z set on every step, not only on the last. On the
// chip a repeating step also changes H and P/V: with the carry set it works out B - 1 (bit 7 of
// the byte set) or B + 1, whose half carry is H and whose low three bits' parity turns P/V;
// without, the parity of B's low three bits turns P/V.
template <class Bus> HOT_INLINE int32_t RepeatPortStep(uint8_t value, uint16_t busAddress) {
    if constexpr (Bus::exact) {
        if (cpu.b == 0) return 16;
        RepeatExactly<Bus>(busAddress);
        if (cpu.flagC) {
            const bool down = value & 0x80;
            const uint8_t adjusted = uint8_t(down ? cpu.b - 1 : cpu.b + 1);
            cpu.flagPV ^= !parityTable[adjusted & 7];
            cpu.flagH = (cpu.b & 0x0F) == (down ? 0x00 : 0x0F);
        } else {
            cpu.flagPV ^= !parityTable[cpu.b & 7];
        }
    } else {
        bool done = cpu.b == 0;
        cpu.flagZ = true;
        if (done) return 16;
        cpu.pc = uint16_t(cpu.pc - 2);
    }
    return 21;
}

// The chip's closing T-states have the written address on the bus after an input, BC after
// an output.
template <class Bus> HOT_INLINE int32_t RepeatInput(bool increment) {
    const uint16_t destination = cpu.hl;
    const uint8_t value = StepInput<Bus>(increment);
    return RepeatPortStep<Bus>(value, destination);
}

template <class Bus> HOT_INLINE int32_t RepeatOutput(bool increment) {
    const uint8_t value = StepOutput<Bus>(increment);
    return RepeatPortStep<Bus>(value, GetBC());
}

// The chip runs an undefined code as an 8-T-state no-operation.
template <class Bus> int32_t ReportUnknownED(uint8_t op) {
    if constexpr (!Bus::exact)
        currentPlatform->ShowMessage("Unknown ED instruction " + std::to_string(op) + " at " +
                                         std::to_string(cpu.pc),
                                     MessageIcon::None);
    return 8;
}

template <class Bus> HOT_INLINE void Output(uint8_t value) {
    SetMemptr<Bus>(uint16_t(GetBC() + 1));
    OutputCycle<Bus>(GetBC(), value);
}

// LD A,I, LD A,R, LD I,A and LD R,A spend a T-state with IR on the bus.
template <class Bus> HOT_INLINE void TransferIR() {
    IdleCycles<Bus>(IRAddress(), 1);
}

template <class Bus> int32_t ExecuteED() {
    uint8_t op = FetchOpcode<Bus>();
    if constexpr (Bus::exact) cpu.flagsWritten = edWritesFlags[op];
    switch (op) {
    // IN r,(C), IN (C)
    case 0x40: cpu.b = OpInC<Bus>(); return 12;
    case 0x48: cpu.c = OpInC<Bus>(); return 12;
    case 0x50: SetD(OpInC<Bus>()); return 12;
    case 0x58: SetE(OpInC<Bus>()); return 12;
    case 0x60: SetH(OpInC<Bus>()); return 12;
    case 0x68: SetL(OpInC<Bus>()); return 12;
    case 0x70: OpInC<Bus>(); return 12;
    case 0x78: cpu.a = OpInC<Bus>(); return 12;

    // OUT (C),r, OUT (C),0
    case 0x41: Output<Bus>(cpu.b); return 12;
    case 0x49: Output<Bus>(cpu.c); return 12;
    case 0x51: Output<Bus>(GetD()); return 12;
    case 0x59: Output<Bus>(GetE()); return 12;
    case 0x61: Output<Bus>(GetH()); return 12;
    case 0x69: Output<Bus>(GetL()); return 12;
    case 0x71: Output<Bus>(0); return 12;
    case 0x79: Output<Bus>(cpu.a); return 12;

    // SBC HL,rr and ADC HL,rr
    case 0x42: cpu.hl = OpSbc16(AddWordCycles<Bus>(cpu.hl), GetBC()); return 15;
    case 0x52: cpu.hl = OpSbc16(AddWordCycles<Bus>(cpu.hl), cpu.de); return 15;
    case 0x62: cpu.hl = OpSbc16(AddWordCycles<Bus>(cpu.hl), cpu.hl); return 15;
    case 0x72: cpu.hl = OpSbc16(AddWordCycles<Bus>(cpu.hl), cpu.sp); return 15;
    case 0x4A: cpu.hl = OpAdc16(AddWordCycles<Bus>(cpu.hl), GetBC()); return 15;
    case 0x5A: cpu.hl = OpAdc16(AddWordCycles<Bus>(cpu.hl), cpu.de); return 15;
    case 0x6A: cpu.hl = OpAdc16(AddWordCycles<Bus>(cpu.hl), cpu.hl); return 15;
    case 0x7A: cpu.hl = OpAdc16(AddWordCycles<Bus>(cpu.hl), cpu.sp); return 15;

    // LD (nn),rr and LD rr,(nn)
    case 0x43: StoreWord<Bus>(GetBC()); return 20;
    case 0x53: StoreWord<Bus>(cpu.de); return 20;
    case 0x63: StoreWord<Bus>(cpu.hl); return 20;
    case 0x73: StoreWord<Bus>(cpu.sp); return 20;
    case 0x4B: SetBC(LoadWord<Bus>()); return 20;
    case 0x5B: cpu.de = LoadWord<Bus>(); return 20;
    case 0x6B: cpu.hl = LoadWord<Bus>(); return 20;
    case 0x7B: cpu.sp = LoadWord<Bus>(); return 20;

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
        cpu.iff1 = cpu.iff2;
        cpu.pc = PopCycles<Bus>();
        SetMemptr<Bus>(cpu.pc);
        return 14;

    case 0x46:
    case 0x4E:
    case 0x66:
    case 0x6E: cpu.im = 0; return 8;
    case 0x56:
    case 0x76: cpu.im = 1; return 8;
    case 0x5E:
    case 0x7E: cpu.im = 2; return 8;

    case 0x47:
        TransferIR<Bus>();
        cpu.i = cpu.a;
        return 9;
    case 0x4F:
        TransferIR<Bus>();
        cpu.rHigh = cpu.a;
        cpu.rLow = cpu.a;
        return 9;
    case 0x57:
        TransferIR<Bus>();
        OpLdAI();
        return 9;
    case 0x5F:
        TransferIR<Bus>();
        OpLdAR();
        return 9;
    case 0x67: RotateDigits<Bus>(false); return 18;
    case 0x6F: RotateDigits<Bus>(true); return 18;

    case 0xA0: StepTransfer<Bus>(true); return 16;
    case 0xA8: StepTransfer<Bus>(false); return 16;
    case 0xA1: StepCompare<Bus>(true); return 16;
    case 0xA9: StepCompare<Bus>(false); return 16;
    case 0xA2: StepInput<Bus>(true); return 16;
    case 0xAA: StepInput<Bus>(false); return 16;
    case 0xA3: StepOutput<Bus>(true); return 16;
    case 0xAB: StepOutput<Bus>(false); return 16;

    case 0xB0: return RepeatTransfer<Bus>(true);
    case 0xB8: return RepeatTransfer<Bus>(false);
    case 0xB1: return RepeatCompare<Bus>(true);
    case 0xB9: return RepeatCompare<Bus>(false);
    case 0xB2: return RepeatInput<Bus>(true);
    case 0xBA: return RepeatInput<Bus>(false);
    case 0xB3: return RepeatOutput<Bus>(true);
    case 0xBB: return RepeatOutput<Bus>(false);

    // The simplified machine takes a second ED byte as doing nothing in no time; to the chip it
    // is one more undefined code.
    case 0xED: return Bus::exact ? 8 : 0;

    case 0x77:
    case 0xBC:
    case 0xBD:
    case 0xBE:
    case 0xBF: return ReportUnknownED<Bus>(op);

    default:
        // 00-3F, 7F-9F and the gaps among the block codes run as 8-T-state no-ops; C0-FF
        // (other than ED) are reported.
        if (op >= 0xC0) return ReportUnknownED<Bus>(op);
        return 8;
    }
}
