#pragma once
// The frame as the ULA draws it, for exact-hardware mode: the 256 x 192 picture inside 32
// pixels of border left and right and 24 above and below, each pixel in the colour it had at
// the T-state the beam showed it. Drawing is lazy: nothing is recorded per instruction.
// Before a write that changes what the beam has still to show (a new border colour, a screen
// byte the ULA has yet to fetch, the 128's screen switch) the frame is drawn up to the write's
// T-state; the rest is drawn when the frame ends. Only marked picture groups are decoded, and
// the border only while it is not one colour already, so a quiet frame costs next to nothing.
#include "machine/screen_marks.h"
#include "processor/clock.h"
#include "processor/hot_inline.h"

#include <array>
#include <cstdint>

inline constexpr int ulaFrameWidth = 320, ulaFrameHeight = 240;
inline constexpr int ulaBorderWidth = 32, ulaBorderHeight = 24;

// When the ULA shows and reads the picture, in frame T-states (0 when the frame interrupt
// rises). Each line shows its 256 pixels two a T-state from firstPixelTstate + line *
// lineTstates, its left border 16 T-states before and its right border straight after. The
// bitmap and attribute bytes of the groups 2k and 2k + 1 of a line are read together, in the
// contended T-states from firstFetchTstate + line * lineTstates + 8k.
struct UlaTiming {
    int32_t lineTstates;
    int32_t firstPixelTstate;
    int32_t firstFetchTstate;

    bool operator==(const UlaTiming&) const = default;
};

// The frame T-state at which the top left border pixel is shown.
constexpr int32_t UlaFrameOrigin(const UlaTiming& timing) {
    return timing.firstPixelTstate - ulaBorderWidth / 2 - ulaBorderHeight * timing.lineTstates;
}

// The ULA: its port's output, the border, and the frame the beam draws in exact-hardware mode.
struct Ula {
    int32_t output = 0; // the last byte written to the ULA's port
    int32_t border = 7; // the colour 0..7 the beam draws the border in from now on; starts white
    UlaTiming timing = {224, 14336, 14336};
    // The frame T-states of the top left pixel and of the first after the last pixel shown.
    int32_t frameOrigin = UlaFrameOrigin(timing);
    int32_t frameEnd = frameOrigin + ulaFrameHeight * timing.lineTstates;
    // Palette indices, top line first.
    std::array<uint8_t, ulaFrameWidth* ulaFrameHeight> frame = {};
    // Every border pixel shown, and every picture group read, before this frame T-state is
    // drawn.
    int32_t drawnTstate = 0;
    // A screen byte was written after the ULA read it this frame: the next frame redraws it.
    bool marksAfterFetch = false;
    // Simplified frames ran since this frame was last drawn; it starts afresh.
    bool frameStale = true;
    // The border pixels all hold border, so the beam need not draw them again.
    bool borderSettled = false;
    bool borderChanged = false; // during this frame
    bool blitWhole = true;
    // The blit's rectangle: the pixels drawn since the last blit.
    int blitLeft = ulaFrameWidth, blitTop = ulaFrameHeight, blitRight = 0, blitBottom = 0;

    bool operator==(const Ula&) const = default;
};
extern Ula ula;

// A model's timing (spectrum/models.h).
void SelectUlaTiming(const UlaTiming& timing);
void DrawFrameUpTo(int32_t frameTstate);
// The colour the beam draws the border in from the current T-state on (drawing nothing).
void SetUlaBorder(int32_t colour);
// The border and every marked group drawn anew, and the whole frame blitted (MarkAllDirty).
void RedrawWholeUlaFrame();
// The simplified display drew a frame: the marks it took are missing here, so the next frame
// the beam draws starts with every group marked.
void ForgetUlaFrame();
// Draws the rest of the frame, blits what changed once, and starts the next frame.
void FinishUlaFrame();

// Before a write at a frame T-state into the screen byte at offset 0..0x1AFF of the shown bank:
// what the ULA read of it before is drawn with the old value. The write's mark then has the
// byte drawn anew where the ULA reads it later.
HOT_INLINE void DrawBeforeScreenWrite(uint32_t offset, int32_t frameTstate) {
    int32_t firstLine, lastLine;
    if (offset < 0x1800) {
        firstLine = lastLine = screenBitmapLines[(offset >> 5) & 0xFF];
    } else {
        firstLine = int32_t((offset - 0x1800) >> 5) * 8; // an attribute serves eight lines
        lastLine = firstLine + 7;
    }
    const int32_t line = ula.timing.lineTstates;
    const int32_t pair = ula.timing.firstFetchTstate + 8 * int32_t((offset & 0x1F) >> 1);
    const int32_t firstFetch = pair + firstLine * line;
    if (firstFetch >= frameTstate) return;
    ula.marksAfterFetch = true;
    if (pair + lastLine * line < ula.drawnTstate) return;
    // Only a read of the byte since the frame was last drawn needs drawing now.
    int32_t fetch = firstFetch;
    if (fetch < ula.drawnTstate) fetch += (ula.drawnTstate - fetch + line - 1) / line * line;
    if (fetch < frameTstate) DrawFrameUpTo(frameTstate);
}

// A border write at a frame T-state: the old colour is drawn up to there.
HOT_INLINE void DrawBeforeBorderWrite(int32_t frameTstate, int32_t colour) {
    if (colour != ula.border) DrawFrameUpTo(frameTstate);
}
