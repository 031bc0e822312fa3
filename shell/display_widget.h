#pragma once
// The Spectrum picture: a widget that keeps its drawing in a persistent image of the display
// size. Blits paint the changed rectangle of a palette-index buffer of any shape (the screen,
// or the frame with its border) into that image, scaled by whole factors without smoothing,
// and schedule a repaint of that rectangle only. The window may show the widget at another
// size than its picture (a resized window, full screen): the picture is then drawn scaled to
// the widget, smoothly or to the nearest pixel.
#include <QImage>
#include <QWidget>

#include <array>
#include <cstdint>

class DisplayWidget : public QWidget {
    Q_OBJECT
  public:
    explicit DisplayWidget(QWidget* parent = nullptr);

    void BlitPicture(const uint8_t* pixels, int bufferWidth, int bufferHeight,
                     const uint32_t* palette, int sourceX, int sourceY, int sourceWidth,
                     int sourceHeight, int scaleX, int scaleY);
    void SetPictureSize(int width, int height);
    const QImage& Picture() const { return picture; }
    void SetSmoothScaling(bool smooth);
    bool SmoothScaling() const { return smoothScaling; }

  signals:
    // The picture's own size changed: the window lays itself out again.
    void PictureResized();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void UsePixelBuffer(const uint8_t* pixels, int width, int height, const uint32_t* palette);

    QImage picture;
    // The palette-index buffer seen as an indexed image; rebuilt only when the buffer, its
    // shape or the palette changes.
    QImage source;
    const uint8_t* sourcePixels = nullptr;
    std::array<uint32_t, 16> sourcePalette{};
    bool smoothScaling = false;
};
