#pragma once
// The status strip's text in its parts: the model's name, the tape's state while a tape is in,
// and the frame an input recording plays, each set by the part of the program that knows it.
#include <string>

// The model's part ("ZX Spectrum 48K"), or empty.
void ShowStatusText(const std::string& text);
// The tape's part ("Tape: block 3 of 7, playing"), or empty with no tape.
void ShowTapeStatusText(const std::string& text);
// The input recording's part ("Playback: frame 12 of 3000"), or empty while none plays.
void ShowPlaybackStatusText(const std::string& text);
