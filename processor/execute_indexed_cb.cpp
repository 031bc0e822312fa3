// Placeholder until this part is built.
#include "processor/execute.h"
void ExecuteIndexedCB(uint8_t, uint16_t) {}
