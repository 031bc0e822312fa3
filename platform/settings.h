#pragma once
// The five settings live under application "Pelk", section "Mirelt" in the per-user store.
#include <cstdint>
#include <string>

inline const std::string settingsApplication = "Pelk";
inline const std::string settingsSection = "Mirelt";

// The leading numeric part of a text (none counts as 0), rounded to the nearest integer,
// halves to even.
int32_t SettingNumber(const std::string& text);

std::string ReadSetting(const std::string& key, const std::string& defaultValue);
int32_t ReadSettingNumber(const std::string& key, const std::string& defaultValue);
void SaveSettingNumber(const std::string& key, int32_t value);
void SaveSettingText(const std::string& key, const std::string& value);
