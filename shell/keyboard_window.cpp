/*
 * Builds a fixed-size dialog from two stacked labels, placed by hand without a layout: the drawn
 * keyboard and, beneath it, the wrapped key text whose height sets the window's.
 */
#include "shell/keyboard_window.h"

#include "shell/key_map_text.h"
#include "shell/keyboard_picture.h"

#include <QLabel>

KeyboardWindow::KeyboardWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Mirelt - Spectrum keyboard layout"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(false);
    auto* picture = new QLabel(this);
    picture->setPixmap(QPixmap::fromImage(DrawSpectrumKeyboard()));
    picture->setGeometry(0, 0, keyboardPictureWidth, keyboardPictureHeight);
    // What the PC keys do, under the picture.
    constexpr int margin = 8;
    auto* keyMap = new QLabel(KeyMapText(), this);
    keyMap->setObjectName(QStringLiteral("keyMap"));
    keyMap->setWordWrap(true);
    keyMap->setFixedWidth(keyboardPictureWidth - 2 * margin);
    keyMap->move(margin, keyboardPictureHeight + margin);
    // Needs the fixed width of 535 (551 - 2 * 8) set first, since wrapping decides the height that
    // the window's size is then taken from.
    keyMap->adjustSize();
    setFixedSize(keyboardPictureWidth, keyboardPictureHeight + keyMap->height() + 2 * margin);
}
