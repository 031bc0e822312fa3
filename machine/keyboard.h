#pragma once
// PC key events as presses and releases of the 40 Spectrum keys.
//
// The key events set keyboard.eventRows, the keys as the PC keyboard holds them now. The machine
// reads keyboard.rows (machine/ports.h), which follows in the same order, at once unless a key has
// not yet had the frames it needs in its last state (machine/keyboard_timing.h).
// Whatever else presses keys goes through ApplyKeyEvent or keyboard.eventRows and ShowKeyEvents.
#include <array>
#include <cstdint>

constexpr uint16_t shiftStateShift = 1, shiftStateCtrl = 2, shiftStateAlt = 4;

// The Spectrum key that types a character, with SYMBOL SHIFT or without.
struct TypedKey {
    char name = 0; // none
    bool symbol = false;

    bool operator==(const TypedKey&) const = default;
};

// A state of the keys waiting to reach the machine (machine/keyboard_timing.h).
struct QueuedKeyState {
    std::array<uint8_t, 8> rows = {};
    uint32_t frame = 0; // Keyboard::frames when it was queued

    bool operator==(const QueuedKeyState&) const = default;
};

struct Keyboard {
    // As the machine reads them: index 0..7 for A8..A15, a clear bit is a pressed key.
    std::array<uint8_t, 8> rows = {255, 255, 255, 255, 255, 255, 255, 255};
    // The keys as the PC keyboard holds them now, in the layout of rows.
    std::array<uint8_t, 8> eventRows = {255, 255, 255, 255, 255, 255, 255, 255};
    // Setting PCSymbolsOnShiftedDigits: Shift with a main-block digit types the character the
    // PC's layout gives it (Shift+2 is @ on a US layout) instead of CAPS SHIFT with the digit.
    bool pcSymbolsOnShiftedDigits = false;
    // The keys typing a character, by key code, and how many are down: while one is, CAPS
    // SHIFT stays up, and SYMBOL SHIFT down while one of them needs it.
    std::array<TypedKey, 256> typedKeysHeld = {};
    int32_t typedKeysDown = 0, symbolTypedDown = 0;

    // The states on their way to rows (machine/keyboard_timing.h). Enough for a burst of fast
    // typing; beyond it the newest state replaces the last one waiting.
    std::array<QueuedKeyState, 64> queue = {};
    uint32_t queueFront = 0, queuedStates = 0;
    uint32_t frames = 0; // frame ends seen
    // The frame ends each key has been shown in its present state, by half-row and bit; 255
    // for that many or more.
    std::array<std::array<uint8_t, 5>, 8> framesShown = {};
    // Whether the machine has had a frame with rows as they are.
    bool rowsSeen = true;
    // Unpaced frames each key has been held for (machine/unpaced_keys.h).
    std::array<std::array<uint8_t, 5>, 8> unpacedFramesHeld = {};

    bool operator==(const Keyboard&) const = default;
};
extern Keyboard keyboard;

void ApplyKeyEvent(bool down, uint16_t keyCode, uint16_t shiftState);
// A key event with the character the PC's layout made of it (0 for none, as on key-up). A key
// code the mapping tables list goes to ApplyKeyEvent; any other key types its character as
// the SYMBOL SHIFT combination that gives it (a digit as the digit), with CAPS SHIFT released
// while it is down. So do Shift and a digit when keyboard.pcSymbolsOnShiftedDigits is set.
void ApplyTypedKeyEvent(bool down, uint16_t keyCode, char32_t character, uint16_t shiftState);
// The Spectrum key that, with SYMBOL SHIFT, types the character; 0 for none.
char SymbolShiftKeyFor(char32_t character);
// Queues the state keyboard.eventRows holds now and shows what may be shown of the queue.
void ShowKeyEvents();
// At once, both for the events and for the machine: start-up and snapshot loads.
void ReleaseAllKeys();
// Every key let go, as when the window loses the keyboard; a press the machine has not had a
// frame to see yet still gets it.
void LiftAllKeys();
// Once per frame, before the frame's events: the machine has seen every key's state for one
// more frame, so changes held back may show.
void KeyboardFrameEnd();
