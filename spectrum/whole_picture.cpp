/*
 * Blits the last picture in one piece, from the ULA's frame on exact hardware and from the decoded
 * screen otherwise.
 */
#include "spectrum/whole_picture.h"

#include "machine/display.h"
#include "machine/hardware.h"
#include "machine/ula_frame.h"
#include "platform/platform.h"

#include <algorithm>

void ShowWholePicture() {
    if (hardware.exact) {
        currentPlatform->BlitPicture(ula.frame.data(), ulaFrameWidth, ulaFrameHeight,
                                     paletteColours.data(), 0, 0, ulaFrameWidth, ulaFrameHeight,
                                     std::max(displayScaleX, 1), std::max(displayScaleY, 1));
    } else {
        currentPlatform->BlitPicture(screen.pixelBuffer.data(), 256, 192, paletteColours.data(), 0,
                                     0, 256, 192, displayScaleX, displayScaleY);
        // The blit covers only the 256 by 192 screen, so the border has to be shown separately.
        ShowBorderAsBackground();
    }
}
