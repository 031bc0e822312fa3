// The CB group on the Spectrum's bus, in both timing modes.
#include "processor/execute_cb.h"
#include "spectrum/bus.h"

template int32_t ExecuteCB<SimplifiedBus>();
template int32_t ExecuteCB<ExactBus>();
