/*
 * Turns UTF-8 text into timed key strokes in two stages. KeysForText decodes one character at a
 * time and finds its key, giving the list a TypingSchedule is built from. NextFrame, called once a
 * frame, then hands out that list as presses and releases, keeping its place in an index, a
 * key-down flag and a countdown.
 */
#include "automation/typed_text.h"

#include "machine/keyboard.h"

#include <cstdio>

namespace {
constexpr uint16_t enterKey = 13, spaceKey = 32;

// One character of UTF-8 from text[at], moving at past it; false for a broken sequence.
bool DecodeCharacter(const std::string& text, size_t& at, char32_t& character) {
    const auto byte = [&](size_t i) { return uint8_t(text[i]); };
    const uint8_t lead = byte(at);
    const int extra = lead < 0x80             ? 0
                      : (lead & 0xE0) == 0xC0 ? 1
                      : (lead & 0xF0) == 0xE0 ? 2
                      : (lead & 0xF8) == 0xF0 ? 3
                                              : -1;
    // A sequence cut short by the end of the text is refused here, before its missing bytes could
    // be read.
    if (extra < 0 || text.size() - at <= size_t(extra)) return false;
    // The mask keeps the lead byte's payload bits: for C2 A3, 0xC2 & 0x1F is 2, and 2 << 6 | 0x23
    // gives U+00A3.
    character = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        if ((byte(at + size_t(i)) & 0xC0) != 0x80) return false;
        character = character << 6 | (byte(at + size_t(i)) & 0x3F);
    }
    at += size_t(extra) + 1;
    return true;
}

std::string Describe(char32_t character) {
    if (character >= 0x20 && character < 0x7F) return std::string("\"") + char(character) + "\"";
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", unsigned(character));
    return code;
}
} // namespace

std::optional<TypingKey> TypingKeyFor(char32_t character) {
    if (character >= 'a' && character <= 'z') return TypingKey{uint16_t(character - 32), character};
    if (character >= 'A' && character <= 'Z')
        return TypingKey{uint16_t(character), character, shiftStateShift};
    if (character >= '0' && character <= '9') return TypingKey{uint16_t(character), character};
    if (character == '\n') return TypingKey{enterKey, character};
    if (character == ' ') return TypingKey{spaceKey, character};
    if (SymbolShiftKeyFor(character)) return TypingKey{0, character};
    return std::nullopt;
}

bool KeysForText(const std::string& text, std::vector<TypingKey>& keys, std::string& problem) {
    std::vector<TypingKey> found;
    for (size_t at = 0; at < text.size();) {
        char32_t character = 0;
        if (!DecodeCharacter(text, at, character)) {
            problem = "the text is not valid UTF-8";
            return false;
        }
        const std::optional<TypingKey> key = TypingKeyFor(character);
        if (!key) {
            problem = "the Spectrum has no key that types " + Describe(character);
            return false;
        }
        found.push_back(*key);
    }
    // The caller's list is replaced only once the whole text has passed; on failure it keeps its
    // old keys.
    keys = std::move(found);
    return true;
}

std::optional<KeyStroke> TypingSchedule::NextFrame() {
    std::optional<KeyStroke> stroke;
    if (wait == 0 && pressed) {
        // The index moves on at the release, so a press and its release name the same key.
        const TypingKey& key = keys[next++];
        pressed = false;
        wait = key.keyCode == enterKey ? enterReleaseFrames : releaseFrames;
        stroke = KeyStroke{false, key};
    } else if (wait == 0 && next < keys.size()) {
        pressed = true;
        wait = pressFrames;
        stroke = KeyStroke{true, keys[next]};
    }
    // The stroke's own frame counts towards the wait: a press in frame 0 leaves 3, and the release
    // comes in frame 4.
    if (wait > 0) --wait;
    return stroke;
}
