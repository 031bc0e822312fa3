#pragma once
// How the keys' states reach the machine (ShowKeyEvents and KeyboardFrameEnd in keyboard.h).
//
// Each state keyboard.eventRows takes is queued and shown in keyboard.rows in the order the PC gave
// them, at once when nothing waits, and never more than one state a frame:
// - the machine has each state for at least one whole frame, so a press and release between
//   two frames still reach the program, and keys held together are read together;
// - a key let go stays up for keyRepressFrames frames before it goes down again: the ROM's
//   keyboard scan takes a key seen again sooner for the same keystroke still held, and a
//   letter typed twice at ten keys a second would come out once;
// - a state that waits holds back the ones after it, so keys never overtake each other.
// A state that has waited catchUpFrames stops waiting for re-presses: a key hammered faster
// than the ROM can count it must not leave the keyboard ever further behind.
#include <cstdint>

inline constexpr uint8_t keyRepressFrames = 4;
inline constexpr uint32_t catchUpFrames = 25;

// Every key shown up at once, nothing queued, and every key free to go down.
void ResetKeyTiming();
