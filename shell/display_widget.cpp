/*
 * Keeps a 32-bit picture and paints it in the widget. BlitPicture scales part of a 16-colour pixel
 * buffer into the picture and asks for a repaint; paintEvent then copies the picture or stretches
 * it to the widget.
 */
#include "shell/display_widget.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {
// Red is in the lowest byte, the reverse of QRgb: 0x0000FF becomes pure red.
QRgb RgbFromColour(uint32_t colour) {
    return qRgb(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}
} // namespace

DisplayWidget::DisplayWidget(QWidget* parent) : QWidget(parent) {
    // paintEvent covers the whole area itself, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetPictureSize(256, 192);
}

void DisplayWidget::SetPictureSize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (picture.size() != QSize(width, height)) {
        // What was drawn stays where it was; the rest starts black until it is redrawn.
        QImage resized(width, height, QImage::Format_RGB32);
        resized.fill(Qt::black);
        QPainter painter(&resized);
        painter.drawImage(0, 0, picture);
        painter.end();
        picture = resized;
    }
    // The window places and sizes the widget; at the exact sizes it is the picture's size.
    resize(width, height);
    update();
    emit PictureResized();
}

// Rebuilds the source image only when the buffer, its size or the palette differs. The image is
// made over the caller's memory and does not own it, so the pixels must outlive its use; palette
// needs at least 16 entries.
void DisplayWidget::UsePixelBuffer(const uint8_t* pixels, int width, int height,
                                   const uint32_t* palette) {
    const bool samePalette = std::equal(sourcePalette.begin(), sourcePalette.end(), palette);
    const bool sameBuffer =
        pixels == sourcePixels && source.size() == QSize(width, height) && !source.isNull();
    if (sameBuffer && samePalette) return;
    if (!sameBuffer) {
        source = QImage(pixels, width, height, width, QImage::Format_Indexed8);
        sourcePixels = pixels;
    }
    QList<QRgb> colours(16);
    for (int i = 0; i < 16; ++i)
        colours[i] = RgbFromColour(palette[i]);
    source.setColorTable(colours);
    std::copy(palette, palette + 16, sourcePalette.begin());
}

void DisplayWidget::BlitPicture(const uint8_t* pixels, int bufferWidth, int bufferHeight,
                                const uint32_t* palette, int sourceX, int sourceY, int sourceWidth,
                                int sourceHeight, int scaleX, int scaleY) {
    if (sourceWidth <= 0 || sourceHeight <= 0) return;
    // A stored display size none of the dialog's choices gives sets no scale; show the
    // picture at its own size rather than nothing.
    scaleX = std::max(scaleX, 1);
    scaleY = std::max(scaleY, 1);
    UsePixelBuffer(pixels, bufferWidth, bufferHeight, palette);
    const QRect from(sourceX, sourceY, sourceWidth, sourceHeight);
    // Position and size scale alike: a 32 x 8 area at (8, 16), doubled both ways, lands at (16,
    // 32) as 64 x 16.
    const QRect to(sourceX * scaleX, sourceY * scaleY, sourceWidth * scaleX, sourceHeight * scaleY);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(to, source, from);
    painter.end();
    // The target area matches widget coordinates only at the exact size; when stretched,
    // everything is repainted.
    update(size() == picture.size() ? to : rect());
}

void DisplayWidget::SetSmoothScaling(bool smooth) {
    smoothScaling = smooth;
    update();
}

void DisplayWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // At the exact size only the exposed part is copied, with no scaling.
    if (size() == picture.size()) {
        const QRect area = event->rect();
        painter.drawImage(area.topLeft(), picture, area);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smoothScaling);
    painter.drawImage(rect(), picture);
}
