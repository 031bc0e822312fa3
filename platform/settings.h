#pragma once
// The settings live under application "Pelk", section "Mirelt" in the per-user store. Every
// value is read into a range the program can live with: the store is a text file anyone may
// edit, and no stored text may hang, crash or blank the program.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

inline const std::string settingsApplication = "Pelk";
inline const std::string settingsSection = "Mirelt";

// The leading numeric part of a text, rounded to the nearest integer, halves to even (and
// held within 32 bits); nothing when the text does not start with a number.
std::optional<int32_t> SettingNumber(const std::string& text);

// The stored number, or nothing when the key is missing or its value is no number (empty,
// "fast", ...). For keys whose rule the two readers below do not fit.
std::optional<int32_t> ReadSettingInteger(const std::string& key);
// A missing key and a value that is no number read as the default; a number outside
// lowest..highest is clamped to the nearer end.
int32_t ReadSettingInRange(const std::string& key, int32_t defaultValue, int32_t lowest,
                           int32_t highest);
// On or off: a number is on unless it rounds to 0; true/false, yes/no and on/off (in any case)
// say what they mean; anything else reads as the default.
bool ReadSettingFlag(const std::string& key, bool defaultValue);

// A text setting (a list, a folder); a missing key, and a text longer than longestLength,
// read as empty.
std::string ReadSettingText(const std::string& key, size_t longestLength);

void SaveSettingNumber(const std::string& key, int32_t value);
void SaveSettingText(const std::string& key, const std::string& value);
