/*
 * Integer geometry for drawing a scene at another size than its own. FitScene finds the rectangle
 * the scene takes up in an area, and MapIntoFit carries a part of the scene into that rectangle.
 * SceneAtScale and FirstStartScale work the other way, from a whole scale to the size a window
 * needs.
 */
#include "shell/picture_fit.h"

#include <algorithm>
#include <cmath>

QRect FitScene(QSize area, QSize scene) {
    if (area.isEmpty() || scene.isEmpty()) return {};
    // Compare the two ratios in integers: width-bound when area is relatively narrower.
    const int64_t areaByScene = int64_t(area.width()) * scene.height();
    const int64_t sceneByArea = int64_t(scene.width()) * area.height();
    QSize fitted;
    // Area 800x600 and scene 280x220: 176000 exceeds 168000, so the height binds and the width is
    // 168110 / 220 = 764, leaving bars of 18.
    if (areaByScene <= sceneByArea)
        fitted =
            QSize(area.width(), int((int64_t(area.width()) * scene.height() + scene.width() / 2) /
                                    scene.width()));
    else
        fitted = QSize(
            int((int64_t(area.height()) * scene.width() + scene.height() / 2) / scene.height()),
            area.height());
    // A very flat scene can round to nothing: 1000x1 in 10x10 gives height 0, raised to 1 here.
    fitted = fitted.boundedTo(area).expandedTo(QSize(1, 1));
    return QRect(QPoint((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2),
                 fitted);
}

namespace {
int MapEdge(int edge, int sceneLength, int fittedStart, int fittedLength) {
    return fittedStart +
           int((int64_t(edge) * fittedLength + sceneLength / 2) / std::max(sceneLength, 1));
}
} // namespace

QRect MapIntoFit(QRect part, QSize scene, QRect fitted) {
    const int left = MapEdge(part.left(), scene.width(), fitted.left(), fitted.width());
    // The far edge is left + width, not QRect::right(), which is one less; neighbouring parts then
    // map the same edge and leave no gap.
    const int right =
        MapEdge(part.left() + part.width(), scene.width(), fitted.left(), fitted.width());
    const int top = MapEdge(part.top(), scene.height(), fitted.top(), fitted.height());
    const int bottom =
        MapEdge(part.top() + part.height(), scene.height(), fitted.top(), fitted.height());
    return QRect(left, top, std::max(right - left, 1), std::max(bottom - top, 1));
}

QSize SceneAtScale(int scale, QSize picture, QSize sceneExtra) {
    constexpr int largestExactScale = 3;
    const QSize exact = picture * std::min(scale, largestExactScale) + sceneExtra;
    if (scale <= largestExactScale) return exact;
    // Scale 4 is the 3x scene times 4/3, border included; the added 1 rounds thirds to the nearest
    // pixel.
    return QSize(int((int64_t(exact.width()) * scale + 1) / largestExactScale),
                 int((int64_t(exact.height()) * scale + 1) / largestExactScale));
}

int FirstStartScale(QSize available, QSize picture, QSize sceneExtra, QSize windowExtra) {
    auto fits = [&](int scale) {
        const QSize window = SceneAtScale(scale, picture, sceneExtra) + windowExtra;
        return window.width() * 5 <= available.width() * 4 &&
               window.height() * 5 <= available.height() * 4;
    };
    // Far beyond any screen: the search ends.
    constexpr int largestScale = 64;
    int scale = 1;
    // Scale 1 is returned untested, so it is also the answer when nothing fits.
    while (scale < largestScale && fits(scale + 1))
        ++scale;
    return scale;
}
