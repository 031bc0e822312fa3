// The prefixed groups on the debugger's bus, in both timing modes: a set of executors of its
// own, so that the machine's buses stay as they are.
#include "processor/execute_cb.h"
#include "processor/execute_ed.h"
#include "processor/execute_indexed.h"
#include "processor/execute_indexed_cb.h"
#include "processor/execute_main.h"
#include "spectrum/debugger_bus.h"

template int32_t ExecuteCB<WatchedBus<SimplifiedBus>>();
template int32_t ExecuteCB<WatchedBus<ExactBus>>();
template int32_t ExecuteED<WatchedBus<SimplifiedBus>>();
template int32_t ExecuteED<WatchedBus<ExactBus>>();
template int32_t ExecuteIndexed<WatchedBus<SimplifiedBus>>(uint16_t& indexRegister);
template int32_t ExecuteIndexed<WatchedBus<ExactBus>>(uint16_t& indexRegister);
template void ExecuteIndexedCB<WatchedBus<SimplifiedBus>>(uint8_t op, uint16_t address);
template void ExecuteIndexedCB<WatchedBus<ExactBus>>(uint8_t op, uint16_t address);
template int32_t ExecuteOpcode<WatchedBus<ExactBus>>(uint8_t op);
