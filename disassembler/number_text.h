#pragma once
// Names and numbers as Z80 assemblers write them, shared by label files and the debugger's
// expressions: a name starts with a letter, '_', '.', '@' or '?'; a number is decimal, 0x..,
// $.., #.. or ..h, from 0 to 0xFFFF.
#include <cstdint>
#include <optional>
#include <string_view>

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
inline bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
inline bool StartsName(char c) {
    return IsLetter(c) || c == '_' || c == '.' || c == '@' || c == '?';
}
inline bool InName(char c) {
    return StartsName(c) || IsDigit(c);
}

// The value of a whole number, or nothing when the text is not one.
inline std::optional<uint16_t> NumberValue(std::string_view text) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (!text.empty() && (text[0] == '$' || text[0] == '#')) {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() > 1 && (text.back() == 'h' || text.back() == 'H')) {
        base = 16;
        text.remove_suffix(1);
    }
    if (text.empty()) return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        int digit = 99;
        if (IsDigit(c)) digit = c - '0';
        if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (digit >= base) return std::nullopt;
        value = value * uint32_t(base) + uint32_t(digit);
        if (value > 0xFFFF) return std::nullopt;
    }
    return uint16_t(value);
}
