#pragma once
// The program's icon, drawn here: a dark tile with the four coloured stripes of the Spectrum.
#include <QPixmap>

QPixmap DrawProgramIcon(int size);
