#pragma once
// The picture the machine shows, with its border, at 1x as indices into the 16-colour
// palette: the 256 x 192 picture on a border of 12 px left and right, 16 above and 12 below
// (as the window shows the simplified machine), or the 320 x 240 frame the ULA draws in exact
// timing. A picture of the other layout is fitted to the shape with the Spectrum picture in
// its place: cut down to the smaller border, or widened with the border colour.
#include <cstdint>

struct FrameShape {
    int width, height;
    int pictureLeft, pictureTop; // where the 256 x 192 picture lies
};
inline constexpr FrameShape simplifiedFrameShape{280, 220, 12, 16};
inline constexpr FrameShape exactFrameShape{320, 240, 32, 24};

// The shape of the picture the window shows now.
FrameShape ShownFrameShape();
// Fills width x height indices, top line first.
void CaptureFramePicture(const FrameShape& shape, uint8_t* pixels);
