#pragma once
// The change from one captured state to the next: the bytes that differ, XORed, between runs
// of unchanged ones. An unchanged state costs nothing, and XORing a delta in again undoes it,
// so the same delta leads from the newer state back to the older one.
#include <cstddef>
#include <cstdint>
#include <span>

// Room enough for the delta between any two states of `stateSize` bytes.
size_t LargestDeltaSize(size_t stateSize);

// Writes the delta between `newer` and `older` (of one size) into `delta`, which has at least
// LargestDeltaSize room, and returns its length. `older` is left a copy of `newer`.
size_t EncodeDelta(std::span<const uint8_t> newer, std::span<uint8_t> older,
                   std::span<uint8_t> delta);

// XORs a delta into `state`, turning the newer state back into the older one. False, with the
// state only partly changed, for a delta that reaches past the state's end or is cut short.
bool ApplyDelta(std::span<const uint8_t> delta, std::span<uint8_t> state);
