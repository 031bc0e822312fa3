/*
 * Checks that SettingNumber reads a leading number, ignores what follows, rounds ties to even,
 * gives 0 without a number and stops at the largest 32-bit value.
 */
#include "platform/settings.h"

#include <gtest/gtest.h>

TEST(SettingNumberTest, TakesTheLeadingNumberRoundedHalfToEven) {
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"20", 20},  {"  7", 7}, {"12abc", 12}, {"abc", 0},   {"", 0},
        {"0.5", 0},  {"1.5", 2}, {"2.5", 2},    {"-1.5", -2}, {"3.49", 3},
        {"1e1", 10}, {"1e", 1},  {"-", 0},      {".5", 0},    {"99999999999", 2147483647},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingNumber(c.text), c.value) << c.text;
}
