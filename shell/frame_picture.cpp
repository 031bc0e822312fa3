#include "shell/frame_picture.h"

#include "machine/display.h"
#include "machine/ula_frame.h"

#include <algorithm>
#include <cstring>

namespace {
// Copies a source of sourceWidth x sourceHeight whose picture lies at (left, top) into the
// shape, clipped to it.
void Place(const FrameShape& shape, uint8_t* pixels, const uint8_t* source, int sourceWidth,
           int sourceHeight, int left, int top) {
    const int dx = shape.pictureLeft - left, dy = shape.pictureTop - top;
    const int fromX = std::max(0, -dx), toX = std::min(sourceWidth, shape.width - dx);
    const int fromY = std::max(0, -dy), toY = std::min(sourceHeight, shape.height - dy);
    if (fromX >= toX) return;
    for (int y = fromY; y < toY; ++y)
        std::memcpy(pixels + (y + dy) * shape.width + fromX + dx, source + y * sourceWidth + fromX,
                    size_t(toX - fromX));
}
} // namespace

FrameShape ShownFrameShape() {
    return displayLayoutExact ? exactFrameShape : simplifiedFrameShape;
}

void CaptureFramePicture(const FrameShape& shape, uint8_t* pixels) {
    // Border indices 0..7 are the palette's first eight colours.
    std::memset(pixels, ula.border, size_t(shape.width) * size_t(shape.height));
    if (displayLayoutExact)
        Place(shape, pixels, ula.frame.data(), ulaFrameWidth, ulaFrameHeight, ulaBorderWidth,
              ulaBorderHeight);
    else
        Place(shape, pixels, screen.pixelBuffer.data(), 256, 192, 0, 0);
}
