// The picture a headless run keeps: at 1x whatever scale the machine blits at, framed by the
// border as the window frames it, or the exact mode's frame as it is.
#include "automation/headless_platform.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

TEST(HeadlessPlatform, KeepsThePictureAt1xOnItsBorder) {
    HeadlessRunPlatform platform("mirelt", "/nowhere");
    std::array<uint32_t, 16> palette{};
    palette[1] = 0x0000C0;
    palette[2] = 0x00FF00;
    std::vector<uint8_t> pixels(256 * 192, 1);
    pixels[10 * 256 + 20] = 2;
    platform.SetBackgroundColour(0xC0C000);
    platform.BlitPicture(pixels.data(), 256, 192, palette.data(), 0, 0, 256, 192, 2, 3);
    // A later blit of one cell changes only that cell.
    pixels[10 * 256 + 20] = 1;
    pixels[100 * 256 + 200] = 2;
    platform.BlitPicture(pixels.data(), 256, 192, palette.data(), 200, 96, 8, 8, 2, 3);

    const RgbPicture picture = platform.Picture();
    ASSERT_EQ(picture.width, 280);
    ASSERT_EQ(picture.height, 220);
    const auto at = [&](int x, int y) { return picture.colours[size_t(y * 280 + x)]; };
    EXPECT_EQ(at(0, 0), 0xC0C000u);
    EXPECT_EQ(at(11, 16), 0xC0C000u);
    EXPECT_EQ(at(12, 15), 0xC0C000u);
    EXPECT_EQ(at(12, 16), 0x0000C0u);
    EXPECT_EQ(at(12 + 20, 16 + 10), 0x00FF00u); // outside the second blit: kept
    EXPECT_EQ(at(12 + 200, 16 + 100), 0x00FF00u);
    EXPECT_EQ(at(12 + 255, 16 + 191), 0x0000C0u);
    EXPECT_EQ(at(279, 219), 0xC0C000u);
}

TEST(HeadlessPlatform, TheExactFrameHoldsItsOwnBorder) {
    HeadlessRunPlatform platform("mirelt", "/nowhere");
    std::array<uint32_t, 16> palette{};
    palette[3] = 0x123456;
    std::vector<uint8_t> frame(320 * 240, 0);
    frame[239 * 320 + 319] = 3;
    platform.SetBackgroundColour(0xFFFFFF);
    platform.BlitPicture(frame.data(), 320, 240, palette.data(), 0, 0, 320, 240, 1, 1);
    const RgbPicture picture = platform.Picture();
    ASSERT_EQ(picture.width, 320);
    ASSERT_EQ(picture.height, 240);
    EXPECT_EQ(picture.colours.front(), 0u);
    EXPECT_EQ(picture.colours.back(), 0x123456u);
}

} // namespace
