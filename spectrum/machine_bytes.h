#pragma once
// A machine value as one run of bytes, for a store that keeps states as deltas between them:
// every device's state laid end to end, all but the tape deck, whose block list is shared
// rather than copied and whose file name is text; a keeper of states holds the deck apart.
#include "spectrum/machine.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <tuple>
#include <type_traits>

namespace machine_bytes {
// Each part of the machine that is plain data, in the order the bytes hold them.
inline constexpr auto plainParts = std::make_tuple(
    &Machine::cpu, &Machine::frameClock, &Machine::hardware, &Machine::memory, &Machine::paging,
    &Machine::ula, &Machine::screen, &Machine::keyboard, &Machine::joystick, &Machine::beeper,
    &Machine::ay, &Machine::sampling, &Machine::autoLoad);

template <class Part> constexpr size_t PlainSize(Part Machine::*) {
    static_assert(std::is_trivially_copyable_v<Part>, "a part kept as bytes must be plain data");
    return sizeof(Part);
}
} // namespace machine_bytes

// The length of the run, the same for every machine.
inline constexpr size_t machineByteCount =
    std::apply([](auto... parts) { return (machine_bytes::PlainSize(parts) + ...); },
               machine_bytes::plainParts);

// `bytes` holds machineByteCount bytes.
void MachineToBytes(const Machine& value, std::span<uint8_t> bytes);
// Every part but the tape deck from the bytes; the value's deck stays as it was.
void MachineFromBytes(std::span<const uint8_t> bytes, Machine& value);
