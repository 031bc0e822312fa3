/*
 * Turns stored text into numbers, flags and strings, and writes values back, all through
 * currentPlatform, which must be set before any of it runs. Reads start at StoredText, and numbers
 * and flags then pass through SettingNumber, which scans the text by hand to fix the accepted
 * syntax. Range, word and length rules are applied to what comes out.
 */
#include "platform/settings.h"

#include "platform/platform.h"

#include <algorithm>
#include <cctype>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {
std::string StoredText(const std::string& key) {
    // The empty default: a missing key reads as no number.
    return currentPlatform->GetSetting(settingsApplication, settingsSection, key, "");
}

std::string Trimmed(const std::string& text) {
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    // For blank-only text, first lands on the end and last on the beginning, so the comparison
    // below gives an empty string, not an inverted range.
    auto first = std::find_if_not(text.begin(), text.end(), blank);
    auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    return first < last ? std::string(first, last) : std::string();
}

std::string LowerCase(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
} // namespace

std::optional<int32_t> SettingNumber(const std::string& text) {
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
    // Digits on either side of the point count, so "5." and ".5" pass while "-" and "." do not.
    if (digits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // An exponent counts only when a digit follows it: "3em" reads as 3, "2e1x" as 20.
        size_t exponent = i + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        if (exponent < text.size() && std::isdigit(static_cast<unsigned char>(text[exponent]))) {
            i = exponent;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
                ++i;
        }
    }
    double value = std::strtod(text.substr(start, i - start).c_str(), nullptr);
    // nearbyint follows the current rounding mode, so the mode is set first: 2.5 gives 2, 3.5
    // gives 4.
    std::fesetround(FE_TONEAREST);
    value = std::nearbyint(value);
    // An absurd stored value must not overflow the integer it lands in.
    constexpr double lowest = std::numeric_limits<int32_t>::min();
    constexpr double highest = std::numeric_limits<int32_t>::max();
    if (!(value >= lowest)) return std::numeric_limits<int32_t>::min();
    // "1e999" becomes infinity in strtod and ends here, before the cast.
    if (value > highest) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

std::optional<int32_t> ReadSettingInteger(const std::string& key) {
    return SettingNumber(StoredText(key));
}

int32_t ReadSettingInRange(const std::string& key, int32_t defaultValue, int32_t lowest,
                           int32_t highest) {
    std::optional<int32_t> value = ReadSettingInteger(key);
    // clamp requires lowest <= highest, which the caller must ensure.
    return value ? std::clamp(*value, lowest, highest) : defaultValue;
}

bool ReadSettingFlag(const std::string& key, bool defaultValue) {
    const std::string text = StoredText(key);
    // The number is tried before the words: "0.4" rounds to 0 and is off, "1x" is on.
    if (std::optional<int32_t> value = SettingNumber(text)) return *value != 0;
    const std::string word = LowerCase(Trimmed(text));
    if (word == "true" || word == "yes" || word == "on") return true;
    if (word == "false" || word == "no" || word == "off") return false;
    return defaultValue;
}

std::string ReadSettingText(const std::string& key, size_t longestLength) {
    std::string text = StoredText(key);
    // Too long a text is dropped whole, never cut short.
    return text.size() <= longestLength ? text : std::string();
}

void SaveSettingNumber(const std::string& key, int32_t value) {
    currentPlatform->SaveSetting(settingsApplication, settingsSection, key, std::to_string(value));
}

void SaveSettingText(const std::string& key, const std::string& value) {
    currentPlatform->SaveSetting(settingsApplication, settingsSection, key, value);
}
