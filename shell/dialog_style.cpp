/*
 * Gives a dialog a title and close box and lets its layout, set beforehand, fix its size.
 */
#include "shell/dialog_style.h"

#include <QLayout>

void ApplyFixedDialogStyle(QDialog& dialog) {
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    if (dialog.layout()) dialog.layout()->setSizeConstraint(QLayout::SetFixedSize);
}
