// Placeholder until this part is built.
#include "machine/display.h"
#include "processor/memory.h"
std::array<uint32_t, 8> borderColours;
std::array<uint32_t, 16> paletteColours;
std::array<uint8_t, 49152> pixelBuffer;
bool flashInverted, screenChanged;
int32_t displayWidth, displayHeight, displayScaleX, displayScaleY;
void MarkScreenWrite(uint32_t) {}
void MarkAllDirty() {}
void ToggleFlash() {}
void RefreshScreen() {}
void BuildScreenAddrTable() {}
void BuildColourTables() {}
void InitBitmapInfo() {}
void SetDisplaySize(int32_t, int32_t) {}
int32_t BorderIndexFromColour(uint32_t) { return 0; }
