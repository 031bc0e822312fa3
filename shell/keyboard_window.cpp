#include "shell/keyboard_window.h"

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
    setFixedSize(keyboardPictureWidth, keyboardPictureHeight);
}
