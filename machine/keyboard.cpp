// Placeholder until this part is built.
#include "machine/keyboard.h"
void ApplyKeyEvent(bool, uint16_t, uint16_t) {}
void ReleaseAllKeys() {}
