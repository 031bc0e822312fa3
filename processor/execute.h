#pragma once
// The instruction executors, templates on the bus the machine gives them (processor/bus.h) and
// instantiated by the machine. Each returns the simplified T-states of the whole instruction,
// prefix included; on an exact bus the bus cycles count the time as they run, and the returned
// figure is unused.
#include "processor/clock.h"

#include <cstdint>

// Prefixed groups, called right after the prefix byte was fetched.
template <class Bus> int32_t ExecuteCB();
template <class Bus> int32_t ExecuteED();
// DD or FD: runs one instruction on a copy of the index register in cpu.index.
template <class Bus> int32_t ExecuteIndexed(uint16_t& indexRegister);
template <class Bus> void ExecuteIndexedCB(uint8_t op, uint16_t address);
// An unprefixed opcode already fetched: on an exact bus, the one after an index prefix that
// does not change it.
template <class Bus> int32_t ExecuteOpcode(uint8_t op);
