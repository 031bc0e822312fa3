#pragma once
// The status strip's text in its parts: the model's name, and the tape's state while a tape is
// in, each set by the part of the program that knows it.
#include <string>

// The model's part ("ZX Spectrum 48K"), or empty.
void ShowStatusText(const std::string& text);
// The tape's part ("Tape: block 3 of 7, playing"), or empty with no tape.
void ShowTapeStatusText(const std::string& text);
