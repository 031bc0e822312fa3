#include "shell/general_settings_dialog.h"

#include "machine/models.h"
#include "platform/settings.h"
#include "processor/frame.h"
#include "shell/dialog_style.h"
#include "sound/wave_output.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

GeneralSettingsDialog::GeneralSettingsDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("General Settings"));

    auto* modelLabel = new QLabel(QStringLiteral("Emulated &model:"));
    modelLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    modelList = new QComboBox;
    modelList->setEditable(false);
    modelLabel->setBuddy(modelList);
    soundBox = new QCheckBox(QStringLiteral("Enable &sound output"));

    auto* speedFrame = new QGroupBox(QStringLiteral("&Emulation Speed"));
    auto* speedLayout = new QVBoxLayout(speedFrame);
    const std::array<QString, 4> speedCaptions = {
        QStringLiteral("&Slow - Limit emulation to 50% of real Spectrum speed"),
        QStringLiteral("&Real - Limit emulation to 100% real Spectrum speed"),
        QStringLiteral("&Double - Limit emulation to 200% real Spectrum speed"),
        QStringLiteral("&Fastest - Do not limit emulation speed")};
    for (size_t i = 0; i < speedOptions.size(); ++i) {
        speedOptions[i] = new QRadioButton(speedCaptions[i]);
        speedLayout->addWidget(speedOptions[i]);
    }

    auto* okButton = new QPushButton(QStringLiteral("OK"));
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"));
    connect(okButton, &QPushButton::clicked, this, &GeneralSettingsDialog::ApplyAndClose);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* modelRow = new QHBoxLayout;
    modelRow->addWidget(modelLabel);
    modelRow->addWidget(modelList, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(okButton);
    buttonRow->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(modelRow);
    layout->addWidget(soundBox);
    layout->addWidget(speedFrame);
    layout->addLayout(buttonRow);

    ApplyFixedDialogStyle(*this);
    Load();
}

void GeneralSettingsDialog::Load() {
    for (size_t i = 0; i < speedOptions.size(); ++i)
        if (speedDelays[i] == interruptDelay) speedOptions[i]->setChecked(true);
    modelList->addItem(QStringLiteral("ZX Spectrum 48K"), 0);
    modelList->addItem(QStringLiteral("ZX Spectrum 128"), 1);
    modelList->addItem(QStringLiteral("ZX Spectrum +2"), 2);
    // The +2A and +3 are not offered: with one of them running no entry is selected.
    modelList->setCurrentIndex(modelList->findData(currentModel));
    soundBox->setEnabled(true);
    soundBox->setChecked(soundOpen);
}

void GeneralSettingsDialog::ApplyAndClose() {
    for (size_t i = 0; i < speedOptions.size(); ++i)
        if (speedOptions[i]->isChecked()) interruptDelay = speedDelays[i];
    SaveSettingNumber("InterruptDelay", interruptDelay);
    // With no entry selected (the +2A or +3 is running) the model stays as it is.
    if (modelList->currentIndex() >= 0) currentModel = modelList->currentData().toInt();
    SaveSettingNumber("EmulatedModel", currentModel);
    const bool soundWanted = soundBox->isChecked();
    SaveSettingNumber("SoundEnabled", soundWanted ? 1 : 0);
    if (soundOpen && !soundWanted)
        CloseWaveOutput();
    else if (!soundOpen && soundWanted)
        soundOpen = OpenWaveOutput();
    accept();
}
