#include "machine/memory.h"

#include "machine/contention.h"

Memory memory;
Paging paging;
SlotMap slotMap;

namespace {
// Where stores into a ROM go.
uint8_t romWrites[16384];
} // namespace

void FollowPaging() {
    for (int slot = 0; slot < 5; ++slot) {
        const uint8_t bank = paging.slotBank[slot];
        slotMap.readBase[slot] = reinterpret_cast<uintptr_t>(memory.banks[bank]) - slot * 0x4000u;
        slotMap.write[slot] = bank < firstROMBank ? memory.banks[bank] : romWrites;
        slotMap.contended[slot] = bankContended[bank];
        slotMap.showsScreen[slot] = bank == paging.screenBank;
    }
}
