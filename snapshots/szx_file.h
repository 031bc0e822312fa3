#pragma once
// ZX-State (.szx) snapshots as a plain value, read from and written to bytes. Knows nothing of
// the machine: fields keep the bytes the file holds (a border of 9, an AY register's unused
// bits, interrupt mode 3 stay as they are), so whoever puts them into a machine masks them as
// the hardware does. Only the file's structure is judged here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

constexpr size_t szxPageSize = 16384;
constexpr int szxPageCount = 8;
// The name field holds 31 characters and its terminating NUL.
constexpr size_t szxCreatorNameLength = 31;

// The machine ids of the models the format and this reader share; files for any other are
// refused.
enum class SzxMachine : uint8_t { Spectrum16K, Spectrum48K, Spectrum128, Plus2, Plus2A, Plus3 };

// CRTR: the program that wrote the file. Printable ASCII only: any other character reads as '?'.
struct SzxCreator {
    std::string name;
    uint16_t major = 0, minor = 0;
    bool operator==(const SzxCreator&) const = default;
};

// Z80R. The pairs hold their high register in the high byte (af >> 8 is A).
struct SzxProcessor {
    uint16_t af = 0, bc = 0, de = 0, hl = 0;
    uint16_t altAF = 0, altBC = 0, altDE = 0, altHL = 0;
    uint16_t ix = 0, iy = 0, sp = 0, pc = 0;
    uint8_t i = 0, r = 0; // r with its bit 7
    bool iff1 = false, iff2 = false;
    uint8_t im = 0;
    uint32_t frameTStates = 0;  // into the current frame, as stored (not reduced to the frame)
    uint8_t intHoldTStates = 0; // how long INT stays active after the restart
    bool eiLast = false;        // no maskable interrupt before one more instruction
    bool halted = false;        // PC as the writer left it; both conventions exist
    bool flagsWritten = false;  // the last instruction wrote F, so Q is F (else Q is 0)
    uint16_t memptr = 0;        // 0 in files older than 1.4, whose writers did not keep it
    bool operator==(const SzxProcessor&) const = default;
};

// SPCR.
struct SzxUla {
    uint8_t border = 0;
    uint8_t port7FFD = 0;
    uint8_t port1FFD = 0;
    uint8_t portFE = 0; // 0 in 1.0 files, which gave the byte no meaning
    bool operator==(const SzxUla&) const = default;
};

// AY: flags bit 0 Fuller Box, bit 1 an add-on AY on a 16K/48K (0 on the 128 family).
struct SzxAy {
    uint8_t flags = 0;
    uint8_t selected = 0; // files with 16 and more exist
    std::array<uint8_t, 16> registers{};
    bool operator==(const SzxAy&) const = default;
};

// The format's joystick codes, used by KEYB and JOY (5 to 7 name interfaces Mirelt lacks).
constexpr uint8_t szxJoystickKempston = 0;
constexpr uint8_t szxJoystickFuller = 1;
constexpr uint8_t szxJoystickCursor = 2;
constexpr uint8_t szxJoystickSinclair1 = 3;
constexpr uint8_t szxJoystickSinclair2 = 4;
constexpr uint8_t szxJoystickNone = 8;

// KEYB. A 1.0 block has no joystick field: it reads as szxJoystickNone.
struct SzxKeyboard {
    bool issue2 = false;
    uint8_t keyboardJoystick = szxJoystickNone;
    bool operator==(const SzxKeyboard&) const = default;
};

// JOY.
struct SzxJoystick {
    bool kempstonPresent = false;
    uint8_t player1 = szxJoystickNone, player2 = szxJoystickNone;
    bool operator==(const SzxJoystick&) const = default;
};

using SzxPage = std::array<uint8_t, szxPageSize>;

struct SzxSnapshot {
    SzxMachine machine = SzxMachine::Spectrum48K;
    bool alternateTimings = false; // header flag bit 0: the model's late ULA timings
    std::optional<SzxCreator> creator;
    SzxProcessor cpu;
    SzxUla ula;
    // By 128K page number: a 48K holds 5, 2 and 0 (0x4000, 0x8000, 0xC000), a 16K holds 5.
    std::array<std::optional<SzxPage>, szxPageCount> pages;
    std::optional<SzxAy> ay;
    std::optional<SzxKeyboard> keyboard;
    std::optional<SzxJoystick> joystick;
    // MRLT: the block of Mirelt's own state, as stored; this layer does not look inside.
    std::optional<std::vector<uint8_t>> ownState;
    // Blocks read past because nothing here keeps them (disks, tape, interfaces, ...).
    int skippedBlocks = 0;
    bool operator==(const SzxSnapshot&) const = default;
};

// The pages each model's snapshot must hold.
std::span<const int> SzxRequiredPages(SzxMachine machine);

// Checks the whole file and, when it is sound, fills snapshot. Otherwise says why in reason
// (naming the block and its fault, to follow "could not be loaded: ") and leaves snapshot as it
// was. Blocks it does not keep are skipped by their size.
bool ParseSzx(std::span<const uint8_t> file, SzxSnapshot& snapshot, std::string& reason);

// The file: header, CRTR (when there is a creator), Z80R, SPCR, every page present as a
// compressed RAMP, then AY, KEYB, JOY and MRLT when present, each block of its documented size.
// Version 1.4, or 1.5 when flagsWritten is set (the flag that version added); skippedBlocks
// is not written.
std::vector<uint8_t> WriteSzx(const SzxSnapshot& snapshot);
