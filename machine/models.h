#pragma once
// The five models, their ROM images, memory map and timings.
#include <cstdint>
#include <string>

extern int32_t currentModel; // 0 48K, 1 128, 2 +2, 3 +2A, 4 +3
extern int32_t tstatesPerFrame;
extern int32_t tstatesPerSample;
extern bool pagingEnabled;
extern int32_t last7FFD;
// screenBank is declared with the memory in processor/memory.h.

void SelectModel(int32_t model);
void LoadROMImage(const std::string& path, int bank);
void SaveROMImage(const std::string& path);
void ShowStatusText(const std::string& text);
