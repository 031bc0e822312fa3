#include "machine/contention.h"

std::array<uint8_t, ulaContentionLength> ulaContentionDelay{};
std::array<bool, 12> bankContended{};
bool contentionMemoryCyclesOnly = false;
