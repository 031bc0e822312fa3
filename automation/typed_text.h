#pragma once
// Text typed into the machine as the window types it: each character the key event a PC
// keyboard sends for it (a letter's or digit's key, Shift for a capital, Enter for a newline,
// and for punctuation the character itself, which the keyboard turns into its SYMBOL SHIFT
// key), pressed for a few frames and let go for a few, so that the ROM takes every one.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TypingKey {
    uint16_t keyCode = 0; // the PC key's virtual-key code; 0 for a character typed as itself
    char32_t character = 0;
    uint16_t shiftState = 0; // shiftStateShift for a capital letter
    bool operator==(const TypingKey&) const = default;
};

// None for a character the Spectrum's keys cannot type directly.
std::optional<TypingKey> TypingKeyFor(char32_t character);
// The keys for UTF-8 text; false with the first character that has no key (or a fault of the
// encoding) named in problem.
bool KeysForText(const std::string& text, std::vector<TypingKey>& keys, std::string& problem);

struct KeyStroke {
    bool down = false;
    TypingKey key;
    bool operator==(const KeyStroke&) const = default;
};

class TypingSchedule {
  public:
    // Frames a key is held, and let go before the next: the ROM reads the keyboard once a
    // frame and takes a key again only after it has been up.
    static constexpr int pressFrames = 4;
    static constexpr int releaseFrames = 4;
    // After ENTER the ROM checks and enters the line, or runs it, and redraws the listing.
    static constexpr int enterReleaseFrames = 50;

    explicit TypingSchedule(std::vector<TypingKey> keys = {}) : keys(std::move(keys)) {}
    // Once a frame: the press or release due now, if any.
    std::optional<KeyStroke> NextFrame();
    // Every key has been pressed and let go, with its wait after.
    bool Finished() const { return next == keys.size() && !pressed && wait == 0; }

  private:
    std::vector<TypingKey> keys;
    size_t next = 0;
    bool pressed = false;
    int wait = 0; // frames before the next stroke
};
