// The DD CB and FD CB groups on the Spectrum's bus, in both timing modes.
#include "processor/execute_indexed_cb.h"
#include "spectrum/bus.h"

template void ExecuteIndexedCB<SimplifiedBus>(uint8_t op, uint16_t address);
template void ExecuteIndexedCB<ExactBus>(uint8_t op, uint16_t address);
