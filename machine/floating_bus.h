#pragma once
// What the processor reads from a port no device answers, in exact-hardware mode: the data bus
// left floating, so it shows whatever byte the ULA is fetching from the screen at that T-state.
#include <cstdint>

// 48K, 128 and +2: the bitmap or attribute byte the ULA reads at a frame T-state, 0xFF while it
// reads nothing (the border, and the four idle T-states of each eight). The T-state is the one
// PortIn runs at, the port cycle's second; on the 48K the first bitmap byte shows at 14338.
uint8_t FloatingBusByte(int32_t frameTstate);
// +2A/+3: the gate array keeps the last byte it read on the bus, with bit 0 set.
uint8_t Plus3FloatingBusByte(int32_t frameTstate);
