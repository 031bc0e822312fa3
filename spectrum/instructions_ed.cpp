// The ED group on the Spectrum's bus, in both timing modes.
#include "processor/execute_ed.h"
#include "spectrum/bus.h"

template int32_t ExecuteED<SimplifiedBus>();
template int32_t ExecuteED<ExactBus>();
