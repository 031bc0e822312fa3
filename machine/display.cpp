#include "machine/display.h"

#include "machine/cell_decode.h"
#include "machine/hardware.h"
#include "machine/memory.h"
#include "machine/ula_frame.h"
#include "platform/platform.h"
#include "platform/settings.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <string>

std::array<uint32_t, 8> borderColours;
std::array<uint32_t, 16> paletteColours;
Screen screen;
int32_t displayWidth = 0, displayHeight = 0;
int32_t displayScaleX = 0, displayScaleY = 0;
bool displayLayoutExact = false;
std::array<std::array<uint16_t, 32>, 192> screenAddrTable;

namespace {
constexpr int attributeOffset = 0x1800;

struct Components {
    uint8_t red, green, blue;
};

// Entry = bright * 8 + colour; colour bit 0 is blue, bit 1 red, bit 2 green.
constexpr std::array<Components, 16> palette = {{
    {0, 0, 0},
    {0, 0, 192},
    {192, 0, 0},
    {192, 0, 192},
    {0, 192, 0},
    {0, 192, 192},
    {192, 192, 0},
    {192, 192, 192},
    {0, 0, 0},
    {0, 0, 255},
    {255, 0, 0},
    {255, 0, 255},
    {0, 255, 0},
    {0, 255, 255},
    {255, 255, 0},
    {255, 255, 255},
}};

// The eight lines of one attribute cell.
void MarkAttributeCell(int row, int column) {
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        auto& marks = screen.dirty[row * 8 + i];
        marks[column] = true;
        marks[screenLineMark] = true;
    }
}

static_assert(sizeof(bool) == 1, "marks are read eight at a time as bytes");

// Decodes the marked bytes of one line, clears their marks and widens the column bounds.
void DecodeMarkedBytes(const uint8_t* bank, int line, int& minColumn, int& maxColumn) {
    auto& marks = screen.dirty[line];
    const auto& colours = cellColours[screen.flashInverted];
    // The 32 bytes of a line lie side by side, as do their attributes.
    const uint8_t* bitmaps = bank + screenAddrTable[line][0];
    const uint8_t* attributes = bank + attributeOffset + (line / 8) * 32;
    uint8_t* pixels = &screen.pixelBuffer[line * 256];
    // Eight marks at a time, visiting only the set ones (each a byte holding 1).
    for (int group = 0; group < 32; group += 8) {
        uint64_t set;
        std::memcpy(&set, &marks[group], sizeof set);
        if (!set) continue;
        std::memset(&marks[group], 0, sizeof set);
        minColumn = std::min(minColumn, group + std::countr_zero(set) / 8);
        maxColumn = std::max(maxColumn, group + 7 - std::countl_zero(set) / 8);
        do {
            int column = group + std::countr_zero(set) / 8;
            DecodeCell(pixels + column * 8, bitmaps[column], colours[attributes[column]]);
            set &= set - 1;
        } while (set);
    }
}
} // namespace

void MarkAttributeWrite(uint32_t address) {
    MarkAttributeCell(int((address - 0x5800) / 32), int(address % 32));
    screen.changed = true;
}

void MarkAllDirty() {
    for (auto& line : screen.dirty)
        line.fill(true);
    screen.changed = true;
    RedrawWholeUlaFrame();
}

void ToggleFlash() {
    screen.flashInverted = !screen.flashInverted;
    const uint8_t* attributes = memory.banks[paging.screenBank] + attributeOffset;
    for (int cell = 0; cell < 768; ++cell)
        if (attributes[cell] & 0x80) {
            MarkAttributeCell(cell / 32, cell % 32);
            screen.changed = true;
        }
}

void RefreshScreen() {
    if (displayLayoutExact != hardware.exact) ApplyDisplayLayout();
    if (hardware.exact) {
        FinishUlaFrame();
        return;
    }
    ForgetUlaFrame();
    if (!screen.changed) return;
    int minLine = 191, maxLine = 0, minColumn = 31, maxColumn = 0;
    const uint8_t* bank = memory.banks[paging.screenBank];
    for (int line = 0; line < 192; ++line) {
        if (!screen.dirty[line][screenLineMark]) continue;
        minLine = std::min(minLine, line);
        maxLine = std::max(maxLine, line);
        DecodeMarkedBytes(bank, line, minColumn, maxColumn);
        screen.dirty[line][screenLineMark] = false;
    }
    // The whole enclosing rectangle goes out, unmarked cells inside it included.
    currentPlatform->BlitPicture(screen.pixelBuffer.data(), 256, 192, paletteColours.data(),
                                 minColumn * 8, minLine, (maxColumn - minColumn + 1) * 8,
                                 maxLine - minLine + 1, displayScaleX, displayScaleY);
    screen.changed = false;
}

void ShowPictureAsItStands() {
    // A picture of the other mode waits for the layout the next frame end gives it.
    if (displayLayoutExact != hardware.exact) return;
    if (hardware.exact) {
        currentPlatform->BlitPicture(ula.frame.data(), ulaFrameWidth, ulaFrameHeight,
                                     paletteColours.data(), 0, 0, ulaFrameWidth, ulaFrameHeight,
                                     std::max(displayScaleX, 1), std::max(displayScaleY, 1));
        return;
    }
    currentPlatform->BlitPicture(screen.pixelBuffer.data(), 256, 192, paletteColours.data(), 0, 0,
                                 256, 192, displayScaleX, displayScaleY);
    ShowBorderAsBackground();
}

void BuildScreenAddrTable() {
    for (int line = 0; line < 192; ++line)
        for (int column = 0; column < 32; ++column)
            screenAddrTable[line][column] =
                uint16_t(((line & 0xC0) * 32) + ((line & 7) * 256) + ((line & 0x38) * 4) + column);
}

void BuildColourTables() {
    for (size_t entry = 0; entry < palette.size(); ++entry)
        paletteColours[entry] =
            palette[entry].red + 256u * palette[entry].green + 65536u * palette[entry].blue;
    std::copy_n(paletteColours.begin(), borderColours.size(), borderColours.begin());
}

// The platform blit is given the buffer's shape and paletteColours with every call, so there is no
// bitmap header to prepare; start-up keeps the step in its order.
void InitBitmapInfo() {}

namespace {
// The nearest of 1x, 2x and 3x to a stored size; nothing when the key holds no number.
std::optional<int32_t> StoredDisplayScale(const std::string& key, int32_t unit) {
    constexpr int32_t largestScale = 3;
    const std::optional<int32_t> size = ReadSettingInteger(key);
    if (!size) return std::nullopt;
    return (std::clamp(*size, unit, largestScale * unit) + unit / 2) / unit;
}
} // namespace

std::optional<int32_t> ReadDisplayScaleSetting() {
    const std::optional<int32_t> across = StoredDisplayScale("DisplayWidth", 256);
    const std::optional<int32_t> down = StoredDisplayScale("DisplayHeight", 192);
    if (across && down) return std::min(*across, *down);
    return across ? across : down;
}

int32_t BorderIndexFromColour(uint32_t colour) {
    for (size_t i = 0; i < borderColours.size(); ++i)
        if (borderColours[i] == colour) return int32_t(i);
    return 0;
}

void SetDisplaySize(int32_t width, int32_t height) {
    displayWidth = width;
    displayHeight = height;
    SaveSettingNumber("DisplayWidth", width);
    SaveSettingNumber("DisplayHeight", height);
    if (width == 256 || width == 512 || width == 768) displayScaleX = width / 256;
    if (height == 192 || height == 384 || height == 576) displayScaleY = height / 192;
    ApplyDisplayLayout();
}

void ApplyDisplayLayout() {
    displayLayoutExact = hardware.exact;
    if (hardware.exact) {
        // The border is in the picture, which fills the client area under the menu's etched
        // line; a size none of the dialog's choices gives shows it at its own size.
        const int scaleX = std::max(displayScaleX, 1), scaleY = std::max(displayScaleY, 1);
        currentPlatform->SetPictureOrigin(0, 2);
        currentPlatform->SetWindowClientWidth(ulaFrameWidth * scaleX);
        currentPlatform->SetWindowClientHeight(ulaFrameHeight * scaleY + 2);
        currentPlatform->SetPictureSize(ulaFrameWidth * scaleX, ulaFrameHeight * scaleY);
    } else {
        // The window keeps 12 px left and right of the picture, 16 above and 12 below; a scale
        // that was never set leaves its size as it is.
        currentPlatform->SetPictureOrigin(12, 16);
        ShowBorderAsBackground();
        if (displayScaleX > 0) currentPlatform->SetWindowClientWidth(256 * displayScaleX + 24);
        if (displayScaleY > 0) currentPlatform->SetWindowClientHeight(192 * displayScaleY + 28);
        currentPlatform->SetPictureSize(displayWidth, displayHeight);
    }
    MarkAllDirty();
}

void SetBorderColour(int32_t colour) {
    SetUlaBorder(colour);
    // The exact mode's frame carries the border, which may change hundreds of times a frame;
    // the window's background follows again when the mode changes back.
    if (!hardware.exact) ShowBorderAsBackground();
}

void ShowBorderAsBackground() {
    const uint32_t background = borderColours[ula.border];
    // Touch the window only when the border really changes.
    if (currentPlatform->BackgroundColour() != background)
        currentPlatform->SetBackgroundColour(background);
}
