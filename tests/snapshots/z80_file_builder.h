#pragma once
// Z80 files put together byte by byte, for loading.
#include <cstdint>
#include <vector>

struct Z80FileBuilder {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(30, 0);

    // Main header with the given PC (0 for version 2 or 3).
    explicit Z80FileBuilder(uint16_t pc = 0) {
        bytes[6] = uint8_t(pc);
        bytes[7] = uint8_t(pc >> 8);
        bytes[8] = 0x00; // SP 0x8000
        bytes[9] = 0x80;
    }
    // Additional header of length L with the fields that fit in it.
    Z80FileBuilder& Additional(uint16_t length, uint16_t pc, uint8_t mode, uint8_t port7FFD = 0,
                               uint8_t interface1 = 0, uint8_t ayNumber = 0,
                               std::vector<uint8_t> ay = std::vector<uint8_t>(16, 0)) {
        std::vector<uint8_t> fields = {uint8_t(pc), uint8_t(pc >> 8), mode, port7FFD, interface1,
                                       0,           ayNumber};
        fields.insert(fields.end(), ay.begin(), ay.end());
        fields.resize(length, 0);
        Word(length);
        bytes.insert(bytes.end(), fields.begin(), fields.end());
        return *this;
    }
    Z80FileBuilder& Block(uint8_t page, const std::vector<uint8_t>& items) {
        Word(uint16_t(items.size()));
        bytes.push_back(page);
        bytes.insert(bytes.end(), items.begin(), items.end());
        return *this;
    }
    Z80FileBuilder& RawBlock(uint8_t page, uint8_t fill) {
        Word(0xFFFF);
        bytes.push_back(page);
        bytes.insert(bytes.end(), 16384, fill);
        return *this;
    }
    void Word(uint16_t value) {
        bytes.push_back(uint8_t(value));
        bytes.push_back(uint8_t(value >> 8));
    }
};
