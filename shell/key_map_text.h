#pragma once
// What the PC keys do on the Spectrum, in words: shown under the keyboard picture and
// written in the README.
#include <QString>

QString KeyMapText();
