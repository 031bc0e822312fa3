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

// The scene area (the client area without the status strip) of a window at a whole size:
// up to 3x the Display Options layout, the picture `scale` times its own size with the
// border (sceneExtra) kept as it is; beyond, the 3x scene drawn larger, so that the picture
// is still `scale` times its own size.
QSize SceneAtScale(int scale, QSize picture, QSize sceneExtra);
// The whole size a first start picks for a screen: the largest whose window (the scene, plus
// the window's own extra: menu bar, status strip, frame) fits within four fifths of the
// screen's available area; 1 when none does.
int FirstStartScale(QSize available, QSize picture, QSize sceneExtra, QSize windowExtra);
