#pragma once
// What the debugger reads of the machine to check a breakpoint's condition, show a watch or
// write a log line. Reading changes nothing: no contention, no floating bus, no port.
#include "debugger/register_id.h"

#include <cstdint>
#include <string>

// The banks of memory by number, whatever the model: 0 to 7 the RAM banks, 8 to 11 ROM 0 to 3.
constexpr int firstRomBank = 8;
constexpr int bankCount = 12;
// "RAM 5", "ROM 1".
std::string BankName(int bank);

class MachineView {
  public:
    virtual uint16_t Register(RegisterId id) const = 0;
    // The byte at address as the processor sees memory now.
    virtual uint8_t Peek(uint16_t address) const = 0;
    // The bank paged at address.
    virtual int BankAt(uint16_t address) const = 0;
    // Frames since the machine started, and the T-state within this one.
    virtual uint64_t FrameNumber() const = 0;
    virtual uint32_t FrameTstate() const = 0;

  protected:
    ~MachineView() = default;
};
