#pragma once
// The arithmetic of a picture shown larger or smaller than it was made: the window's scene
// (the picture on its border, as the Display Options size lays it out) fitted into whatever
// area the window or the screen gives it, with the scene's proportions kept and bars round it.
#include <QRect>
#include <QSize>

// The largest rectangle of the scene's proportions inside area, centred in it; the scene
// itself when it fits exactly. Empty when either size is empty.
QRect FitScene(QSize area, QSize scene);
// Where a part of the scene (the picture at its place on the border) lands once the scene is
// shown at fitted, its edges rounded the same way for neighbouring parts.
QRect MapIntoFit(QRect part, QSize scene, QRect fitted);

// The scale (1, 2 or 3) a first start picks for a screen: 1 unless 1x would be tiny, on a
// screen over 1600 device pixels wide or one of two or more device pixels per pixel; then
// the largest scale whose window (client area for 1x given, plus the window's own extra)
// fits within four fifths of the screen's available area.
int FirstStartScale(QSize available, double devicePixelRatio, QSize clientAtOneTimes,
                    QSize windowExtra);
