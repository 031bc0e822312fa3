#pragma once
// The window style the program's dialogs share: fixed border, title and close box only.
#include <QDialog>

void ApplyFixedDialogStyle(QDialog& dialog);
