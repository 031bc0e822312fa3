#pragma once
// Building the machine: for a model, at start-up and at every reset, and for a ROM image the
// user opened.
#include "machine/hardware.h"

#include <string>

// The machine built afresh for a model, as at power-on: the processor's power-on state, the
// model's map and timing, its ROM images read (the files that cannot be read named in one
// message), the AY silent. RAM, the keys, the tape deck and the frame count stay as they are,
// as on the real machine.
void BuildMachine(Model model);
// The reset: the machine built for the stored model, or, when its ROM images cannot all be
// read, for what stands in for it, with one message naming the missing files and the folder.
void ResetMachine();
// The Open command for a ROM image: the 48K built with the image in bank 8 instead of its own
// ROM file, but only once the file has proved to be an image. A refused file is reported and
// leaves the machine running as it was.
bool OpenROMImage(const std::string& path);
