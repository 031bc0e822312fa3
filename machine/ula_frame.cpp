#include "machine/ula_frame.h"

#include "machine/cell_decode.h"
#include "machine/display.h"
#include "platform/platform.h"
#include "processor/memory.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {
constexpr int pictureWidth = 256, pictureHeight = 192;
constexpr int rightBorderStart = ulaBorderWidth + pictureWidth;
constexpr int bottomBorderStart = ulaBorderHeight + pictureHeight;
constexpr int32_t leftBorderTstates = ulaBorderWidth / 2;

// 48K: 224 T-states a line and 312 lines; the 128K models: 228 and 311. A group pair is read
// inside the window in which the ULA holds the processor off the screen banks: 14335..14340
// on the 48K, 14361..14366 on the 128 and +2; the +2A/+3 gate array holds it from 14367 to
// 14373 (its contention pattern 1, 0, 7, 6, 5, 4, 3, 2 from 14365). So a screen write in the
// free T-states just before a window reaches the pair read in it, and one just after does not.
constexpr std::array<UlaTiming, 5> modelTimings = {{
    {224, 14336, 14336}, // 48K
    {228, 14364, 14364}, // 128
    {228, 14364, 14364}, // +2
    {228, 14364, 14367}, // +2A
    {228, 14364, 14367}, // +3
}};

// The frame T-state at which the top left border pixel is shown.
constexpr int32_t FrameOrigin(const UlaTiming& timing) {
    return timing.firstPixelTstate - leftBorderTstates - ulaBorderHeight * timing.lineTstates;
}

// The frame T-states of the top left pixel and of the first after the last pixel shown.
int32_t frameOrigin = FrameOrigin(modelTimings[0]);
int32_t frameEnd = frameOrigin + ulaFrameHeight * modelTimings[0].lineTstates;
// Simplified frames ran since this frame was last drawn; it starts afresh.
bool frameStale = true;
// The border pixels all hold ulaBorder, so the beam need not draw them again.
bool borderSettled = false;
bool borderChanged = false; // during this frame
bool blitWhole = true;
// The blit's rectangle: the pixels drawn since the last blit.
int blitLeft = ulaFrameWidth, blitTop = ulaFrameHeight, blitRight = 0, blitBottom = 0;

void ResetBlitRectangle() {
    blitLeft = ulaFrameWidth;
    blitTop = ulaFrameHeight;
    blitRight = blitBottom = 0;
}

void TakeIntoBlit(int row, int left, int right) {
    blitLeft = std::min(blitLeft, left);
    blitRight = std::max(blitRight, right);
    blitTop = std::min(blitTop, row);
    blitBottom = std::max(blitBottom, row + 1);
}

void FillBorder(int row, int left, int right) {
    if (left >= right) return;
    std::memset(&ulaFrame[row * ulaFrameWidth + left], ulaBorder, size_t(right - left));
    TakeIntoBlit(row, left, right);
}

// The border pixels shown in the T-states from..to - 1.
void DrawBorder(int32_t from, int32_t to) {
    const int32_t line = ulaTiming.lineTstates;
    const int32_t start = std::max(from - frameOrigin, 0);
    const int32_t end = std::min(to - frameOrigin, ulaFrameHeight * line);
    for (int row = start / line; row * line < end; ++row) {
        const int32_t rowStart = row * line;
        const int left = std::clamp(2 * (start - rowStart), 0, ulaFrameWidth);
        const int right = std::clamp(2 * (end - rowStart), 0, ulaFrameWidth);
        if (row < ulaBorderHeight || row >= bottomBorderStart) {
            FillBorder(row, left, right);
        } else {
            FillBorder(row, left, std::min(right, ulaBorderWidth));
            FillBorder(row, std::max(left, rightBorderStart), right);
        }
    }
}

// Decodes the marked groups first..end - 1 of a picture line and clears their marks.
void DecodeMarkedGroups(const uint8_t* bank, int line, int first, int end) {
    auto& marks = screenDirty[line];
    const auto& colours = cellColours[flashInverted];
    // The 32 bytes of a line lie side by side, as do their attributes.
    const uint8_t* bitmaps = bank + screenAddrTable[line][0];
    const uint8_t* attributes = bank + 0x1800 + (line / 8) * 32;
    uint8_t* pixels = &ulaFrame[(ulaBorderHeight + line) * ulaFrameWidth + ulaBorderWidth];
    // Eight marks at a time, each a byte holding 1; only those in first..end - 1 are taken.
    for (int group = first & ~7; group < end; group += 8) {
        uint64_t marked;
        std::memcpy(&marked, &marks[group], sizeof marked);
        const int low = std::max(first - group, 0), high = std::min(end - group, 8);
        const uint64_t range = (high == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * high)) - 1) &
                               ~((uint64_t(1) << (8 * low)) - 1);
        uint64_t set = marked & range;
        if (!set) continue;
        marked &= ~range;
        std::memcpy(&marks[group], &marked, sizeof marked);
        TakeIntoBlit(ulaBorderHeight + line,
                     ulaBorderWidth + 8 * (group + std::countr_zero(set) / 8),
                     ulaBorderWidth + 8 * (group + 8 - std::countl_zero(set) / 8));
        do {
            const int column = group + std::countr_zero(set) / 8;
            DecodeCell(pixels + column * 8, bitmaps[column], colours[attributes[column]]);
            set &= set - 1;
        } while (set);
    }
}

bool LineHasMarks(const std::array<bool, 33>& marks) {
    uint64_t words[4];
    std::memcpy(words, marks.data(), sizeof words);
    return (words[0] | words[1] | words[2] | words[3]) != 0;
}

// The picture groups whose bytes the ULA reads in the T-states from..to - 1.
void DrawPicture(int32_t from, int32_t to) {
    const int32_t line = ulaTiming.lineTstates;
    const int32_t start = std::max(from - ulaTiming.firstFetchTstate, 0);
    const int32_t end = std::min(to - ulaTiming.firstFetchTstate, pictureHeight * line);
    const uint8_t* bank = memBanks[screenBank];
    for (int y = start / line; y * line < end; ++y) {
        auto& marks = screenDirty[y];
        if (!marks[screenLineMark]) continue;
        // The pairs read at y * line + 8k from start on and before end.
        const int32_t lineStart = y * line;
        const int first = std::clamp((start - lineStart + 7) / 8, 0, 16);
        const int last = std::clamp((end - lineStart + 7) / 8, 0, 16);
        if (first >= last) continue;
        DecodeMarkedGroups(bank, y, 2 * first, 2 * last);
        // Marks left on a finished line are writes after the ULA read the byte.
        if (last == 16 && !LineHasMarks(marks)) marks[screenLineMark] = false;
    }
}
} // namespace

UlaTiming ulaTiming = modelTimings[0];
std::array<uint8_t, ulaFrameWidth * ulaFrameHeight> ulaFrame{};
int32_t ulaBorder = 7; // the window starts white
int32_t ulaDrawnTstate = 0;
bool ulaMarksAfterFetch = false;

void SelectUlaTiming(int32_t model) {
    if (model < 0 || model >= int32_t(modelTimings.size())) return;
    ulaTiming = modelTimings[model];
    frameOrigin = FrameOrigin(ulaTiming);
    frameEnd = frameOrigin + ulaFrameHeight * ulaTiming.lineTstates;
    RedrawWholeUlaFrame();
}

void DrawFrameUpTo(int32_t frameTstate) {
    const int32_t to = std::min(frameTstate, frameEnd);
    if (to <= ulaDrawnTstate) return;
    if (frameStale) {
        frameStale = false;
        MarkAllDirty();
    }
    if (!borderSettled) DrawBorder(ulaDrawnTstate, to);
    if (screenChanged) DrawPicture(ulaDrawnTstate, to);
    ulaDrawnTstate = to;
}

void SetUlaBorder(int32_t colour) {
    if (colour == ulaBorder) return;
    ulaBorder = colour;
    borderSettled = false;
    borderChanged = true;
}

void ForgetUlaFrame() {
    frameStale = true;
    ulaDrawnTstate = 0; // the simplified display finished the frame
}

void RedrawWholeUlaFrame() {
    borderSettled = false;
    blitWhole = true;
    ulaMarksAfterFetch = true;
}

void FinishUlaFrame() {
    DrawFrameUpTo(frameEnd);
    if (blitWhole) {
        blitLeft = blitTop = 0;
        blitRight = ulaFrameWidth;
        blitBottom = ulaFrameHeight;
    }
    if (blitLeft < blitRight)
        currentPlatform->BlitPicture(ulaFrame.data(), ulaFrameWidth, ulaFrameHeight,
                                     paletteColours.data(), blitLeft, blitTop, blitRight - blitLeft,
                                     blitBottom - blitTop, std::max(displayScaleX, 1),
                                     std::max(displayScaleY, 1));
    ResetBlitRectangle();
    blitWhole = false;
    // A border that kept one colour through a frame was drawn whole in it.
    borderSettled = !borderChanged;
    borderChanged = false;
    screenChanged = ulaMarksAfterFetch;
    ulaMarksAfterFetch = false;
    ulaDrawnTstate = 0;
}
