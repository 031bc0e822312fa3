/*
 * Puts texts into the test platform's settings store and checks what the reading functions make of
 * them, from the bare number parser up to ranged numbers, flags, the model and the display scale.
 * Tables pair a text with the exact value it must give; a shared list of absurd texts is then run
 * through the readers with just the range of the result checked. The store outlives a single case,
 * so a text must be stored before its read, and a case that needs a key to be missing must clear
 * the store first.
 */
#include "machine/display.h"
#include "platform/settings.h"
#include "spectrum/frame.h"
#include "spectrum/models.h"
#include "support/test_platform.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace {
// Assigns into the map directly, so it does not count in settingWrites, which a test below expects
// to be still 0 after many calls.
void Store(const std::string& key, const std::string& value) {
    TestPlatform().settings[{settingsApplication, settingsSection, key}] = value;
}

// Texts a hand-edited settings file may hold.
const std::vector<std::string> absurdTexts = {
    "",           " ",    "fast", "-",           "0x40",   "nan",
    "inf",        "-1",   "-20",  "-2147483649", "1e9",    "99999999999999999999",
    "2147483648", "12.5", "0.5",  "1,5",         "  40  ", "\t7"};
} // namespace

TEST(SettingNumberTest, TakesTheLeadingNumberRoundedHalfToEven) {
    // Parsing stops at the first character that cannot continue the number: "0x10" gives 0, and
    // "1e" gives 1 because an exponent without digits is not part of it. Halves go to the even
    // neighbour, so 1.5 and 2.5 both give 2. Numbers beyond 32 bits saturate, but "inf" counts as
    // no number. The lowest value is written as a subtraction because 2147483648 does not fit an
    // int.
    const struct {
        const char* text;
        std::optional<int32_t> value;
    } cases[] = {
        {"20", 20},
        {"  7", 7},
        {"12abc", 12},
        {"abc", std::nullopt},
        {"", {}},
        {"0.5", 0},
        {"1.5", 2},
        {"2.5", 2},
        {"-1.5", -2},
        {"3.49", 3},
        {"1e1", 10},
        {"1e", 1},
        {"-", {}},
        {".5", 0},
        {"99999999999", 2147483647},
        {"-1e300", -2147483647 - 1},
        {"inf", {}},
        {"0x10", 0},
    };
    // Comparing optionals keeps "no number" apart from zero: "abc" must be empty while "0.5" must
    // hold 0.
    for (const auto& c : cases)
        EXPECT_EQ(SettingNumber(c.text), c.value) << c.text;
}

// No number reads as the default; a number is clamped into the range.
TEST(SettingReaderTest, RangeAndFlagReaders) {
    // Two flag columns with opposite defaults tell a recognised text from a fallback: "TRUE" gives
    // true in both, "maybe" just repeats the default. A number is rounded before it is judged, so
    // "0.4" is false, and the flag ignores the range, so "-5" is true although it clamps to 0.
    const struct {
        const char* text;
        int32_t inRange; // read with default 7 into 0..100
        bool flag;       // read with default true
        bool flagWithFalseDefault;
    } cases[] = {
        {"50", 50, true, true},     {"0", 0, false, false},    {"-5", 0, true, true},
        {"1000", 100, true, true},  {"1e12", 100, true, true}, {"-1e12", 0, true, true},
        {"99.5", 100, true, true},  {"0.4", 0, false, false},  {"abc", 7, true, false},
        {"", 7, true, false},       {"  ", 7, true, false},    {"TRUE", 7, true, true},
        {" off ", 7, false, false}, {"No", 7, false, false},   {"yes", 7, true, true},
        {"false", 7, false, false}, {"maybe", 7, true, false}, {"-1", 0, true, true},
    };
    for (const auto& c : cases) {
        Store("Key", c.text);
        EXPECT_EQ(ReadSettingInRange("Key", 7, 0, 100), c.inRange) << "'" << c.text << "'";
        EXPECT_EQ(ReadSettingFlag("Key", true), c.flag) << "'" << c.text << "'";
        EXPECT_EQ(ReadSettingFlag("Key", false), c.flagWithFalseDefault) << "'" << c.text << "'";
    }
    EXPECT_EQ(ReadSettingInRange("Missing", 7, 0, 100), 7);
    EXPECT_TRUE(ReadSettingFlag("Missing", true));
    // This reader is given no default, so a missing key has to show in the result itself.
    EXPECT_FALSE(ReadSettingInteger("Missing"));
    EXPECT_TRUE(TestPlatform().settingWrites == 0) << "reading stores nothing";
}

// Every key of the store, read from absurd texts, lands on a value the program can run with.
TEST(SettingReaderTest, EveryKeyReadsAbsurdValuesIntoItsRange) {
    struct Key {
        const char* name;
        std::function<int32_t()> read;
        // Left empty when the usable values are a span rather than a list; the loop below then
        // checks 0..longestInterruptDelay.
        std::vector<int32_t> usable;
        std::vector<std::pair<std::string, int32_t>> examples;
    };
    // The keys treat bad numbers differently. A delay that is too long is cut to 1000, but a
    // negative one gives the default 20, not 0. A model outside 0..4 gives 0 instead of the
    // nearest model, so "5" reads as 0, not 4.
    const std::vector<Key> keys = {
        {"InterruptDelay",
         ReadInterruptDelaySetting,
         {},
         {{"20", 20},
          {"0", 0},
          {"40", 40},
          {"100000", 1000},
          {"1000", 1000},
          {"-1", 20},
          {"-100000", 20},
          {"fast", 20},
          {"", 20},
          {"12.5", 12},
          {"1e9", 1000}}},
        {"EmulatedModel",
         [] { return int32_t(ReadModelSetting()); },
         {0, 1, 2, 3, 4},
         {{"4", 4}, {"2.4", 2}, {"5", 0}, {"7", 0}, {"-1", 0}, {"+2", 2}, {"128", 0}, {"", 0}}},
        {"SoundEnabled",
         [] { return int32_t(ReadSettingFlag("SoundEnabled", true)); },
         {0, 1},
         {{"0", 0}, {"1", 1}, {"-1", 1}, {"2", 1}, {"false", 0}, {"", 1}, {"loud", 1}}},
    };
    for (const Key& key : keys) {
        SCOPED_TRACE(key.name);
        for (const auto& [text, value] : key.examples) {
            Store(key.name, text);
            EXPECT_EQ(key.read(), value) << "'" << text << "'";
        }
        for (const std::string& text : absurdTexts) {
            Store(key.name, text);
            const int32_t value = key.read();
            if (key.usable.empty())
                EXPECT_TRUE(value >= 0 && value <= longestInterruptDelay) << "'" << text << "'";
            else
                EXPECT_NE(std::find(key.usable.begin(), key.usable.end(), value), key.usable.end())
                    << "'" << text << "' read as " << value;
        }
    }
}

// The two display keys give one scale, so a hand edit cannot stretch the picture: each number
// to its nearest scale, the smaller when they disagree, a key without a number left out.
TEST(SettingReaderTest, TheDisplaySizeIsReadAsOneScale) {
    // A scale step is 256 wide and 192 high. For 300 x 400 the width is nearest to 1 and the
    // height to 2, so the result is 1; for 600 x 500 they give 2 and 3, so it is 2. Huge numbers
    // stop at 3 and negative ones at 1.
    const struct {
        const char* width; // nullptr: the key is missing
        const char* height;
        std::optional<int32_t> scale;
    } cases[] = {
        {nullptr, nullptr, std::nullopt},
        {"256", "192", 1},
        {"512", "384", 2},
        {"768", "576", 3},
        {"100000", "-100000", 1},
        {"768", "192", 1},
        {"256", "576", 1},
        {"1e9", "1e9", 3},
        {"300", "400", 1},
        {"600", "500", 2},
        {"512", nullptr, 2},
        {nullptr, "576", 3},
        {"wide", "384", 2},
        {"", "", std::nullopt},
    };
    for (const auto& c : cases) {
        // Without this a key left by the previous case would still count: the width 512 stored
        // just before the case with only the height 576 would turn its 3 into 2.
        TestPlatform().settings.clear();
        if (c.width) Store("DisplayWidth", c.width);
        if (c.height) Store("DisplayHeight", c.height);
        EXPECT_EQ(ReadDisplayScaleSetting(), c.scale)
            << (c.width ? c.width : "-") << " x " << (c.height ? c.height : "-");
    }
    // Both keys are overwritten for each of the 324 pairs, so no clearing is needed here.
    for (const std::string& width : absurdTexts)
        for (const std::string& height : absurdTexts) {
            Store("DisplayWidth", width);
            Store("DisplayHeight", height);
            const std::optional<int32_t> scale = ReadDisplayScaleSetting();
            // An empty result is valid, as when "fast" meets "nan" and neither key holds a number.
            ASSERT_TRUE(!scale || (*scale >= 1 && *scale <= 3)) << width << " x " << height;
        }
}
