/*
 * Turns a typed search string into bytes and looks for them in any memory that can be read through
 * a callback. The parser mixes hex pairs and quoted text freely, and the search goes once round
 * the whole range from a given start.
 */
#include "debugger/byte_search.h"

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
} // namespace

// Writes to bytes only on success, so a mistake leaves the caller's previous pattern intact.
// Columns in the messages count from 1.
bool ParseByteString(std::string_view text, std::vector<uint8_t>& bytes, std::string& error) {
    std::vector<uint8_t> parsed;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == ',' || c == '\t') {
            ++i;
        } else if (c == '"' || c == '\'') {
            // Only the same quote character closes the text, so the other kind can stand inside
            // it.
            const size_t end = text.find(c, i + 1);
            if (end == std::string_view::npos) {
                error = std::string("The text from column ") + std::to_string(i + 1) +
                        " has no closing " + c;
                return false;
            }
            for (size_t k = i + 1; k < end; ++k)
                parsed.push_back(uint8_t(text[k]));
            // Empty quotes add nothing; if nothing else is given, the check at the end rejects the
            // input.
            i = end + 1;
        } else if (HexDigit(c) >= 0 && i + 1 < text.size() && HexDigit(text[i + 1]) >= 0) {
            // Pairs need no separator: "3E01" gives 0x3E and 0x01, while "3 E" is refused because
            // a digit must directly follow the first.
            parsed.push_back(uint8_t(HexDigit(c) << 4 | HexDigit(text[i + 1])));
            i += 2;
        } else {
            error = "Not a hex byte at column " + std::to_string(i + 1) +
                    ": bytes are two hex digits each, text is in quotes";
            return false;
        }
    }
    if (parsed.empty()) {
        error = "No bytes to search for";
        return false;
    }
    bytes = std::move(parsed);
    return true;
}

std::optional<uint32_t> FindBytes(const std::function<uint8_t(uint32_t)>& read, uint32_t size,
                                  uint32_t start, const std::vector<uint8_t>& pattern) {
    // An empty pattern would match anywhere. As the pattern has at least one byte, this also turns
    // away a size of 0 before the remainder below divides by it.
    if (pattern.empty() || pattern.size() > size) return std::nullopt;
    for (uint32_t step = 0; step < size; ++step) {
        const uint32_t offset = (start + step) % size;
        // The start wraps round but a match may not: with size 10 and start 8, a 3-byte pattern is
        // skipped at 8 and 9, then tried from 0.
        if (offset + pattern.size() > size) continue;
        size_t matched = 0;
        while (matched < pattern.size() && read(offset + uint32_t(matched)) == pattern[matched])
            ++matched;
        if (matched == pattern.size()) return offset;
    }
    return std::nullopt;
}
