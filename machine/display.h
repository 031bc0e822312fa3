#pragma once
// Incremental drawing of the Spectrum screen: marks, decoding, the scaled blit, the border.
#include <array>
#include <cstdint>

extern std::array<uint32_t, 8> borderColours; // red + 256 * green + 65536 * blue
extern std::array<uint32_t, 16> paletteColours;
extern std::array<uint8_t, 49152> pixelBuffer;
extern bool flashInverted;
extern bool screenChanged;
extern int32_t displayWidth, displayHeight;
extern int32_t displayScaleX, displayScaleY;

// Bitmap offset of each (line, column) within the shown bank.
extern std::array<std::array<uint16_t, 32>, 192> screenAddrTable;
// Per line: columns 0..31 mark bytes to redraw, column 32 marks the line itself.
constexpr int screenLineMark = 32;
extern std::array<std::array<bool, 33>, 192> screenDirty;

// MarkScreenWrite is declared with the memory in processor/memory.h.
void MarkAllDirty();
void ToggleFlash();
void RefreshScreen();
void BuildScreenAddrTable();
void BuildColourTables();
void InitBitmapInfo();
void SetDisplaySize(int32_t width, int32_t height);
int32_t BorderIndexFromColour(uint32_t colour);
