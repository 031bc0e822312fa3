/*
 * Looks three bytes back for CALL (0xCD, or conditional such as 0xC4), then one byte back for RST,
 * such as 0xFF.
 */
#include "debugger/return_address.h"

std::optional<uint16_t> CallBefore(uint16_t word, const MachineView& machine) {
    const uint16_t call = uint16_t(word - 3);
    const uint8_t op = machine.Peek(call);
    if (op == 0xCD || (op & 0xC7) == 0xC4) return call;
    const uint16_t restart = uint16_t(word - 1);
    if ((machine.Peek(restart) & 0xC7) == 0xC7) return restart;
    return std::nullopt;
}
