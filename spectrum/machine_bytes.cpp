/*
 * Packs a machine's plain parts into a byte run and unpacks them; both ways fold over the same
 * tuple, so the offsets agree.
 */
#include "spectrum/machine_bytes.h"

#include <cstring>

void MachineToBytes(const Machine& value, std::span<uint8_t> bytes) {
    uint8_t* out = bytes.data();
    // The comma fold runs left to right, each part landing right behind the one before.
    std::apply(
        [&](auto... parts) {
            ((std::memcpy(out, &(value.*parts), sizeof(value.*parts)), out += sizeof(value.*parts)),
             ...);
        },
        machine_bytes::plainParts);
}

void MachineFromBytes(std::span<const uint8_t> bytes, Machine& value) {
    const uint8_t* in = bytes.data();
    std::apply(
        [&](auto... parts) {
            ((std::memcpy(static_cast<void*>(&(value.*parts)), in, sizeof(value.*parts)),
              in += sizeof(value.*parts)),
             ...);
        },
        machine_bytes::plainParts);
}
