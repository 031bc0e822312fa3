/*
 * Offers the fixed list of picture sizes as radio buttons and passes the chosen one to
 * SetDisplaySize when OK is pressed. The constructor checks the button that matches the present
 * size; Cancel closes without changing anything.
 */
#include "shell/display_options_dialog.h"

#include "machine/display.h"
#include "shell/dialog_style.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

DisplayOptionsDialog::DisplayOptionsDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Display Options"));

    auto* sizeFrame = new QGroupBox(QStringLiteral("&Display Size"));
    auto* sizeLayout = new QVBoxLayout(sizeFrame);
    for (size_t i = 0; i < sizeOptions.size(); ++i) {
        sizeButtons[i] = new QRadioButton(QString::fromLatin1(sizeOptions[i].caption));
        sizeLayout->addWidget(sizeButtons[i]);
        // Load: the option of the present size, or none for a size the list does not offer.
        if (sizeOptions[i].width == displayWidth && sizeOptions[i].height == displayHeight)
            sizeButtons[i]->setChecked(true);
    }

    auto* okButton = new QPushButton(QStringLiteral("OK"));
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"));
    connect(okButton, &QPushButton::clicked, this, &DisplayOptionsDialog::ApplyAndClose);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttonColumn = new QVBoxLayout;
    buttonColumn->addWidget(okButton);
    buttonColumn->addWidget(cancelButton);
    buttonColumn->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(sizeFrame);
    layout->addLayout(buttonColumn);

    // Has to follow the creation of the layout, since the size is fixed through it.
    ApplyFixedDialogStyle(*this);
}

void DisplayOptionsDialog::ApplyAndClose() {
    // The buttons share one parent, so at most one is checked. If none is, because the present
    // size is not in the list, OK closes the dialog and leaves the size alone.
    for (size_t i = 0; i < sizeOptions.size(); ++i)
        if (sizeButtons[i]->isChecked())
            SetDisplaySize(sizeOptions[i].width, sizeOptions[i].height);
    accept();
}
