#pragma once
// The five models, their ROM images, memory map and timings.
#include "machine/hardware.h"
#include "processor/clock.h"

#include <cstdint>
#include <optional>
#include <string>

inline constexpr int32_t modelCount = 5;
// The +2A and +3: the gate array, ROMs 2 and 3, port 0x1FFD.
inline bool Plus3Model() {
    return hardware.model == 3 || hardware.model == 4;
}
// memory.screenBank is declared with the memory in processor/memory.h.

// "ZX Spectrum 48K" and so on; empty for a number that names no model.
std::string ModelName(int32_t model);
// Sets up the model and reads its ROM images. The files that cannot be read are named in one
// message; the model is selected all the same, with their banks as they were.
void SelectModel(int32_t model);
// The model without its ROM files: the caller fills the ROM banks (a ROM image opened).
void SelectModelForROMImage(int32_t model);
// The reset's selection: the stored model, or, when its ROM images cannot all be read, the
// machine that stands in for it, with one message naming the missing files and the folder.
void SelectStoredModel();
// The stored EmulatedModel; a value that names no model reads as the 48K.
int32_t ReadModelSetting();

// Frames a second at real speed (20 ms a frame).
inline constexpr int32_t realSpeedFramesPerSecond = 50;
// The samples a second the selected model takes at real speed: its T-states a second divided
// by sampling.tstatesPerSample (22 159 on the 128K types).
int32_t MachineSampleRate();

// Why a ROM image file could not be read.
struct ROMFileFailure {
    std::string path;
    std::string reason; // empty when there is no such file
};
// Reads the first 16384 bytes of the file into the bank. A file that cannot be used leaves the
// bank as it was and comes back with the reason.
std::optional<ROMFileFailure> LoadROMImage(const std::string& path, int bank);
// The Open command for a ROM image: reset, the 48K model, and the image in bank 8, but only
// once the file has proved to be an image. A refused file is reported and leaves the machine
// running as it was.
bool OpenROMImage(const std::string& path);
// False, with a message, when the file could not be written.
bool SaveROMImage(const std::string& path);
// The status strip: the text given (the model's name), and the tape's state while a tape is in.
void ShowStatusText(const std::string& text);
extern std::string statusModelText; // the text last given
