// Placeholder until this part is built.
#include "machine/ports.h"
std::array<uint8_t, 8> keyRows{255, 255, 255, 255, 255, 255, 255, 255};
int32_t beeperLevel, aySelected;
uint8_t PortIn(uint16_t) { return 255; }
void PortOut(uint16_t, uint8_t) {}
