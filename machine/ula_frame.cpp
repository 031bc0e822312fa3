/*
 * Draws border and picture into ula.frame in step with the machine's T-states and hands the
 * changed rectangle to the platform once a frame. DrawFrameUpTo draws from ula.drawnTstate to the
 * time asked for, so it has to run before a screen byte, the shown bank or the border colour
 * changes. The marks in screen.dirty choose the cells to decode. FinishUlaFrame draws the rest,
 * blits and sets drawnTstate back to 0.
 */
#include "machine/ula_frame.h"

#include "machine/cell_decode.h"
#include "machine/display.h"
#include "machine/memory.h"
#include "platform/platform.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {
constexpr int pictureWidth = 256, pictureHeight = 192;
constexpr int rightBorderStart = ulaBorderWidth + pictureWidth;
constexpr int bottomBorderStart = ulaBorderHeight + pictureHeight;

// The edges start crossed over, so the first min and max in TakeIntoBlit take a piece as it is.
// While left is not below right, nothing has been drawn.
void ResetBlitRectangle() {
    ula.blitLeft = ulaFrameWidth;
    ula.blitTop = ulaFrameHeight;
    ula.blitRight = ula.blitBottom = 0;
}

void TakeIntoBlit(int row, int left, int right) {
    ula.blitLeft = std::min(ula.blitLeft, left);
    ula.blitRight = std::max(ula.blitRight, right);
    ula.blitTop = std::min(ula.blitTop, row);
    ula.blitBottom = std::max(ula.blitBottom, row + 1);
}

void FillBorder(int row, int left, int right) {
    if (left >= right) return;
    std::memset(&ula.frame[row * ulaFrameWidth + left], ula.border, size_t(right - left));
    TakeIntoBlit(row, left, right);
}

// The border pixels shown in the T-states from..to - 1.
void DrawBorder(int32_t from, int32_t to) {
    const int32_t line = ula.timing.lineTstates;
    const int32_t start = std::max(from - ula.frameOrigin, 0);
    const int32_t end = std::min(to - ula.frameOrigin, ulaFrameHeight * line);
    for (int row = start / line; row * line < end; ++row) {
        const int32_t rowStart = row * line;
        // Two pixels pass in a T-state: offsets 10 to 20 within a row fill pixels 20..39. The
        // clamps start a continued row at 0 and drop the T-states beyond the frame's width.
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
    auto& marks = screen.dirty[line];
    const auto& colours = cellColours[screen.flashInverted];
    // The 32 bytes of a line lie side by side, as do their attributes.
    const uint8_t* bitmaps = bank + screenAddrTable[line][0];
    const uint8_t* attributes = bank + 0x1800 + (line / 8) * 32;
    uint8_t* pixels = &ula.frame[(ulaBorderHeight + line) * ulaFrameWidth + ulaBorderWidth];
    // Eight marks at a time, each a byte holding 1; only those in first..end - 1 are taken.
    for (int group = first & ~7; group < end; group += 8) {
        uint64_t marked;
        std::memcpy(&marked, &marks[group], sizeof marked);
        const int low = std::max(first - group, 0), high = std::min(end - group, 8);
        // With first 10 and end 14, group 8 gives low 2 and high 6, so bytes 2..5 are kept:
        // columns 10..13. A high of 8 is handled apart because shifting a 64-bit value by 64 is
        // undefined.
        const uint64_t range = (high == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * high)) - 1) &
                               ~((uint64_t(1) << (8 * low)) - 1);
        uint64_t set = marked & range;
        if (!set) continue;
        marked &= ~range;
        std::memcpy(&marks[group], &marked, sizeof marked);
        // The lowest byte of the word must be the leftmost column. Marks at columns 10 and 13 in
        // group 8 give 8 + 2 and 8 + 8 - 2, cells 10 up to but not including 14.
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

// Covers columns 0..31 only; column 32 is the line's own mark, which would keep the answer true.
bool LineHasMarks(const std::array<bool, 33>& marks) {
    uint64_t words[4];
    std::memcpy(words, marks.data(), sizeof words);
    return (words[0] | words[1] | words[2] | words[3]) != 0;
}

// The picture groups whose bytes the ULA reads in the T-states from..to - 1.
void DrawPicture(int32_t from, int32_t to) {
    const int32_t line = ula.timing.lineTstates;
    const int32_t start = std::max(from - ula.timing.firstFetchTstate, 0);
    const int32_t end = std::min(to - ula.timing.firstFetchTstate, pictureHeight * line);
    const uint8_t* bank = memory.banks[paging.screenBank];
    for (int y = start / line; y * line < end; ++y) {
        auto& marks = screen.dirty[y];
        if (!marks[screenLineMark]) continue;
        // The pairs read at y * line + 8k from start on and before end.
        const int32_t lineStart = y * line;
        // Both ends round up, so stretches that meet neither skip nor repeat a pair: offsets 1 to
        // 9 take only pair 1, read at 8, and the next stretch starts with pair 2.
        const int first = std::clamp((start - lineStart + 7) / 8, 0, 16);
        const int last = std::clamp((end - lineStart + 7) / 8, 0, 16);
        if (first >= last) continue;
        DecodeMarkedGroups(bank, y, 2 * first, 2 * last);
        // Marks left on a finished line are writes after the ULA read the byte.
        if (last == 16 && !LineHasMarks(marks)) marks[screenLineMark] = false;
    }
}
} // namespace

Ula ula;

void SelectUlaTiming(const UlaTiming& timing) {
    ula.timing = timing;
    ula.frameOrigin = UlaFrameOrigin(ula.timing);
    ula.frameEnd = ula.frameOrigin + ulaFrameHeight * ula.timing.lineTstates;
    RedrawWholeUlaFrame();
}

// A time at or before drawnTstate draws nothing, and one past frameEnd stops there.
void DrawFrameUpTo(int32_t frameTstate) {
    const int32_t to = std::min(frameTstate, ula.frameEnd);
    if (to <= ula.drawnTstate) return;
    if (ula.frameStale) {
        ula.frameStale = false;
        MarkAllDirty();
    }
    if (!ula.borderSettled) DrawBorder(ula.drawnTstate, to);
    if (screen.changed) DrawPicture(ula.drawnTstate, to);
    ula.drawnTstate = to;
}

// The new colour holds from drawnTstate on, so the border up to the change must be drawn first.
void SetUlaBorder(int32_t colour) {
    if (colour == ula.border) return;
    ula.border = colour;
    ula.borderSettled = false;
    ula.borderChanged = true;
}

void ForgetUlaFrame() {
    ula.frameStale = true;
    ula.drawnTstate = 0; // the simplified display finished the frame
}

void RedrawWholeUlaFrame() {
    ula.borderSettled = false;
    ula.blitWhole = true;
    ula.marksAfterFetch = true;
}

void FinishUlaFrame() {
    DrawFrameUpTo(ula.frameEnd);
    if (ula.blitWhole) {
        ula.blitLeft = ula.blitTop = 0;
        ula.blitRight = ulaFrameWidth;
        ula.blitBottom = ulaFrameHeight;
    }
    if (ula.blitLeft < ula.blitRight)
        currentPlatform->BlitPicture(ula.frame.data(), ulaFrameWidth, ulaFrameHeight,
                                     paletteColours.data(), ula.blitLeft, ula.blitTop,
                                     ula.blitRight - ula.blitLeft, ula.blitBottom - ula.blitTop,
                                     std::max(displayScaleX, 1), std::max(displayScaleY, 1));
    ResetBlitRectangle();
    ula.blitWhole = false;
    // A border that kept one colour through a frame was drawn whole in it.
    ula.borderSettled = !ula.borderChanged;
    ula.borderChanged = false;
    // Marks set behind the drawing position wait for the next frame, where DrawPicture runs only
    // if changed is still set.
    screen.changed = ula.marksAfterFetch;
    ula.marksAfterFetch = false;
    ula.drawnTstate = 0;
}
