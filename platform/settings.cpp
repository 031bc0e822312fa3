#include "platform/settings.h"

#include "platform/platform.h"

#include <cctype>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <limits>

int32_t SettingNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t exponent = i + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        if (exponent < text.size() && std::isdigit(static_cast<unsigned char>(text[exponent]))) {
            i = exponent;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
                ++i;
        }
    }
    double value = std::strtod(text.substr(start, i - start).c_str(), nullptr);
    std::fesetround(FE_TONEAREST);
    value = std::nearbyint(value);
    // An absurd stored value must not overflow the integer it lands in.
    constexpr double lowest = std::numeric_limits<int32_t>::min();
    constexpr double highest = std::numeric_limits<int32_t>::max();
    if (!(value >= lowest)) return std::numeric_limits<int32_t>::min();
    if (value > highest) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

std::string ReadSetting(const std::string& key, const std::string& defaultValue) {
    return currentPlatform->GetSetting(settingsApplication, settingsSection, key, defaultValue);
}

int32_t ReadSettingNumber(const std::string& key, const std::string& defaultValue) {
    return SettingNumber(ReadSetting(key, defaultValue));
}

void SaveSettingNumber(const std::string& key, int32_t value) {
    currentPlatform->SaveSetting(settingsApplication, settingsSection, key, std::to_string(value));
}

void SaveSettingText(const std::string& key, const std::string& value) {
    currentPlatform->SaveSetting(settingsApplication, settingsSection, key, value);
}
