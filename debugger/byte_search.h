#pragma once
// Searching memory for a string of bytes, typed as hex bytes and quoted text in any mix:
//   3E 10 CD      3e10cd      "SCORE"      "HI" 00 FF      'x',0D
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// False with a message when the text holds no bytes or something that is not one.
bool ParseByteString(std::string_view text, std::vector<uint8_t>& bytes, std::string& error);

// The first offset at or after start (wrapping round the end of the size bytes that read
// gives) where pattern stands, or nothing.
std::optional<uint32_t> FindBytes(const std::function<uint8_t(uint32_t)>& read, uint32_t size,
                                  uint32_t start, const std::vector<uint8_t>& pattern);
