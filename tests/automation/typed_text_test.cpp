/*
 * Checks the way from typed text to timed key strokes. TypingKeyFor maps one character to a key or
 * to nothing, KeysForText decodes UTF-8 into a list of such keys, and TypingSchedule plays that
 * list back, one NextFrame call per frame. Strokes are compared together with the frame they came
 * on, so a hold or a gap that is off by one frame fails.
 */
#include "automation/typed_text.h"
#include "machine/keyboard.h"

#include <gtest/gtest.h>

namespace {

TEST(TypedText, CharactersBecomeTheKeysThePcKeyboardSends) {
    const struct {
        char32_t character;
        TypingKey key;
    } cases[] = {
        {'a', {'A', 'a', 0}},  {'Z', {'Z', 'Z', shiftStateShift}},
        {'7', {'7', '7', 0}},  {' ', {32, ' ', 0}},
        {'\n', {13, '\n', 0}}, {'"', {0, '"', 0}},
        {'+', {0, '+', 0}},    {U'£', {0, U'£', 0}},
    };
    for (const auto& c : cases) {
        const auto key = TypingKeyFor(c.character);
        ASSERT_TRUE(key) << uint32_t(c.character);
        EXPECT_EQ(*key, c.key) << uint32_t(c.character);
    }
    // Newline has a key, but tab has none. KeysForText refuses text with such a character, as
    // "ok~" shows below.
    for (char32_t character : {U'[', U'\\', U'~', U'\t', U'é'})
        EXPECT_FALSE(TypingKeyFor(character)) << uint32_t(character);
}

TEST(TypedText, TextDecodesAsUtf8OrIsRefusedWhole) {
    std::vector<TypingKey> keys;
    std::string problem;
    ASSERT_TRUE(KeysForText("P \xC2\xA3\n", keys, problem)) << problem;
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[2].character, U'£');
    // The list still holds the keys of the good text, so a refused text that had stored its
    // leading "ok" would show here.
    const std::vector<TypingKey> before = keys;
    for (const char* text : {"ok\xC2", "\xE2\x82", "\x80", "ok~"})
        EXPECT_FALSE(KeysForText(text, keys, problem)) << text;
    EXPECT_EQ(keys, before);
}

// Each key is held for its frames and let go for as long before the next; ENTER waits longer.
TEST(TypedText, TheScheduleHoldsAndLetsGoOfEachKey) {
    std::vector<TypingKey> keys;
    std::string problem;
    ASSERT_TRUE(KeysForText("a\nb", keys, problem));
    TypingSchedule schedule(keys);
    std::vector<std::pair<int, KeyStroke>> strokes;
    int frame = 0;
    for (; !schedule.Finished() && frame < 1000; ++frame)
        if (const auto stroke = schedule.NextFrame()) strokes.push_back({frame, *stroke});
    const int press = TypingSchedule::pressFrames, release = TypingSchedule::releaseFrames;
    const int enterWait = TypingSchedule::enterReleaseFrames;
    const std::vector<std::pair<int, KeyStroke>> expected = {
        {0, {true, keys[0]}},
        {press, {false, keys[0]}},
        {press + release, {true, keys[1]}},
        {2 * press + release, {false, keys[1]}},
        {2 * press + release + enterWait, {true, keys[2]}},
        {3 * press + release + enterWait, {false, keys[2]}},
    };
    EXPECT_EQ(strokes, expected);
    // After the last key is let go, its release frames still run before the schedule is finished,
    // which is the second release in this sum.
    EXPECT_EQ(frame, 3 * press + 2 * release + enterWait);
    EXPECT_FALSE(schedule.NextFrame());
    EXPECT_TRUE(TypingSchedule().Finished());
}

} // namespace
