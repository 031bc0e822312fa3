/*
 * Holds the banks; at start slots 0 and 4 show ROM.
 */
#include "processor/memory.h"

uint8_t memBanks[12][16384];
uint8_t slotBank[5] = {8, 5, 1, 2, 8};
