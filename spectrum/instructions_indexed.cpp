// The DD and FD groups on the Spectrum's bus, in both timing modes.
#include "processor/execute_indexed.h"
#include "spectrum/bus.h"

template int32_t ExecuteIndexed<SimplifiedBus>(uint16_t& indexRegister);
template int32_t ExecuteIndexed<ExactBus>(uint16_t& indexRegister);
