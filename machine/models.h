#pragma once
// The five models, their ROM images, memory map and timings.
#include <cstdint>
#include <string>

extern int32_t currentModel; // 0 48K, 1 128, 2 +2, 3 +2A, 4 +3
// The +2A and +3: the gate array, ROMs 2 and 3, port 0x1FFD.
inline bool Plus3Model() {
    return currentModel == 3 || currentModel == 4;
}
extern int32_t tstatesPerFrame;
extern int32_t tstatesPerSample;
extern bool pagingEnabled;
extern int32_t last7FFD;
// screenBank is declared with the memory in processor/memory.h.

void SelectModel(int32_t model);
// The stored EmulatedModel; a value that names no model reads as the 48K.
int32_t ReadModelSetting();
void LoadROMImage(const std::string& path, int bank);
// The Open command for a ROM image: reset, the 48K model, and the image in bank 8, but only
// once the file has proved to be an image. A refused file is reported and leaves the machine
// running as it was.
bool OpenROMImage(const std::string& path);
void SaveROMImage(const std::string& path);
// The status strip: the text given (the model's name), and the tape's state while a tape is in.
void ShowStatusText(const std::string& text);
extern std::string statusModelText; // the text last given
