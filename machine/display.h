#pragma once
// Incremental drawing of the Spectrum screen: marks, decoding, the scaled blit, the border.
// In exact-hardware mode the frame the ULA draws (machine/ula_frame.h) is shown instead.
#include "machine/screen_marks.h"

#include <array>
#include <cstdint>
#include <optional>

extern std::array<uint32_t, 8> borderColours; // red + 256 * green + 65536 * blue
extern std::array<uint32_t, 16> paletteColours;
extern int32_t displayWidth, displayHeight;
extern int32_t displayScaleX, displayScaleY;
extern bool displayLayoutExact; // the window shows the ULA's frame, border included

// Bitmap offset of each (line, column) within the shown bank.
extern std::array<std::array<uint16_t, 32>, 192> screenAddrTable;

// MarkScreenWrite and the marks themselves are in machine/screen_marks.h.
void MarkAllDirty();
void ToggleFlash();
void RefreshScreen();
void BuildScreenAddrTable();
void BuildColourTables();
void InitBitmapInfo();
void SetDisplaySize(int32_t width, int32_t height);
// Sizes the window and the picture for the display size and the mode, and redraws it all.
void ApplyDisplayLayout();
// The border colour 0..7: the ULA's border from now on, and in the simplified mode the window's
// background.
void SetBorderColour(int32_t colour);
// The window's background in the border colour last set.
void ShowBorderAsBackground();
// The picture as the machine holds it, shown whole and nothing drawn anew: for a machine put
// back to an earlier moment between two frame ends (the debugger stepping back).
void ShowPictureAsItStands();
// The stored DisplayWidth and DisplayHeight read as one size, so the picture keeps its shape:
// the scale (1, 2 or 3) nearest to each stored number, the smaller when the two disagree;
// nothing when neither key holds a number (the first start).
std::optional<int32_t> ReadDisplayScaleSetting();
int32_t BorderIndexFromColour(uint32_t colour);
