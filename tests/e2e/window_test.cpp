// The real program in a real X server: boots the free 48K ROM, takes typed keys, and shows
// the picture at its size with the border around it. Screenshots are kept in the build folder.
#include "real_program.h"

#include <optional>

namespace {

using namespace e2e;

bool IsRed(QRgb pixel) {
    return QColor(pixel) == QColor(192, 0, 0);
}
bool IsPaper(QRgb pixel) {
    return QColor(pixel) == QColor(192, 192, 192);
}

// Where the picture lies in a screenshot of the window whose border is red.
struct PictureBounds {
    int borderTop = -1; // first red line: 2 pixels below the top of the client area
    int left = -1, top = -1, width = 0, height = 0;
};

PictureBounds FindPicture(const QImage& shot) {
    PictureBounds found;
    for (int y = 0; y < shot.height() && found.borderTop < 0; ++y)
        if (IsRed(shot.pixel(6, y))) found.borderTop = y;
    if (found.borderTop < 0) return found;
    const int probeY = found.borderTop + 40;
    for (int x = 0; x < shot.width(); ++x) {
        const bool red = IsRed(shot.pixel(x, probeY));
        if (!red && found.left < 0) found.left = x;
        if (!red && found.left >= 0) found.width = x - found.left + 1;
    }
    const int probeX = found.left + 3;
    for (int y = found.borderTop; y < shot.height(); ++y) {
        const bool red = IsRed(shot.pixel(probeX, y));
        if (!red && found.top < 0) found.top = y;
        if (red && found.top >= 0 && found.height == 0) found.height = y - found.top;
    }
    return found;
}

class WindowTest : public RealProgramTest {
  protected:
    // The boot screen: white paper everywhere but the copyright line at the bottom, which
    // holds black ink. Waits for it, taking screenshots.
    std::optional<QImage> WaitForBootScreen(int width, int height, int scale) {
        for (int attempt = 0; attempt < 40; ++attempt) {
            std::this_thread::sleep_for(250ms);
            QImage shot = Screenshot("boot");
            // Without a window manager the window has no frame: the picture's top left is
            // 12, 16 below the menu bar, found from the bottom: status strip 25, border 12.
            const int top = shot.height() - 25 - 12 - height;
            if (shot.width() != width + 24 || top < 16) continue;
            int ink = 0, paperElsewhere = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const QRgb pixel = shot.pixel(12 + x, top + y);
                    if (y >= height - 8 * scale)
                        ink += QColor(pixel) == QColor(0, 0, 0);
                    else
                        paperElsewhere += IsPaper(pixel);
                }
            if (ink > 50 && paperElsewhere == width * (height - 8 * scale)) return shot;
        }
        return std::nullopt;
    }

    void CheckBorderAndPicture(int width, int height, int scale, const std::string& name) {
        StartMirelt(width, height);
        ASSERT_TRUE(WaitForBootScreen(width, height, scale).has_value())
            << "the boot screen did not appear";
        // The free ROM's BASIC takes keywords letter by letter.
        Type({"b", "o", "r", "d", "e", "r", "space", "2", "Return"});
        std::optional<QImage> shot;
        PictureBounds picture;
        for (int attempt = 0; attempt < 20 && picture.borderTop < 0; ++attempt) {
            std::this_thread::sleep_for(200ms);
            shot = Screenshot(name);
            picture = FindPicture(*shot);
        }
        ASSERT_GE(picture.borderTop, 0) << "the border did not turn red";
        EXPECT_EQ(shot->width(), width + 24);
        EXPECT_EQ(picture.left, 12);
        EXPECT_EQ(picture.top - picture.borderTop, 14); // 16 from the client area's top
        EXPECT_EQ(picture.width, width);
        // The lower screen's two text lines take the border colour as their paper, so the
        // white upper screen ends 16 Spectrum lines above the picture's bottom.
        EXPECT_EQ(picture.height, height - 16 * scale);
        // Down the left border: red from the top of the client area to 12 pixels below the
        // picture, then the status strip.
        int stripTop = picture.borderTop;
        while (stripTop < shot->height() && IsRed(shot->pixel(3, stripTop)))
            ++stripTop;
        EXPECT_EQ(stripTop - 12 - picture.top, height);
        EXPECT_EQ(shot->height() - stripTop, 25);
        EXPECT_TRUE(IsRed(shot->pixel(width + 24 - 3, picture.top + height / 2)));
        // "OK, 0:1" on the picture's bottom line.
        int ink = 0;
        for (int y = picture.top + height - 8 * scale; y < picture.top + height; ++y)
            for (int x = 12; x < 12 + width; ++x)
                ink += !IsRed(shot->pixel(x, y));
        EXPECT_GT(ink, 20 * scale * scale);
    }
};

TEST_F(WindowTest, NormalSizeBootsAndShowsTheBorderRoundThePicture) {
    CheckBorderAndPicture(256, 192, 1, "normal-size");
}

TEST_F(WindowTest, DoubleSizeBootsAndShowsTheBorderRoundThePicture) {
    CheckBorderAndPicture(512, 384, 2, "double-size");
}

} // namespace
