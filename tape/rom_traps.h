#pragma once
// Instant loading and saving: when the processor reaches the BASIC ROM's LD-BYTES or SA-BYTES
// with a standard block to load (or a block to save), the block moves at once, the registers
// are left as the routine leaves them, and the ROM's own exit (SA/LD-RET: border, BREAK test,
// EI, POP AF, RET) runs on. Any other block, and every block while instant loading is off, is
// left to the ROM, which reads it in real time: the tape starts for it at once.
// With tape.instantLoading off the ROM's loader reads every block through the EAR bit in real
// time; saving is always instant.
#include "processor/hot_inline.h"
#include "tape/tape_deck.h"

#include <cstdint>

inline constexpr uint16_t romSaveBytes = 0x04C2, romLoadBytes = 0x0556;
inline constexpr uint16_t romLoadSaveReturn = 0x053F;

// The frame loop's test before each instruction: one compare, true only between the two
// routines' entries, where the ROM's tape code lies.
HOT_INLINE bool AtTapeRoutines(uint16_t pc) {
    return uint16_t(pc - romSaveBytes) <= romLoadBytes - romSaveBytes;
}
// Runs the trap if the processor is at one of the entries with the BASIC ROM paged in.
void RunTapeTrap();
