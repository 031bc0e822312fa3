/*
 * Builds the settings dialog, fills it from the running state and, on OK, stores the choices and
 * applies speed and sound at once. A changed model is only stored here, and the user is then asked
 * about a reset. The constructor creates the widgets before Load reads interruptDelay,
 * hardware.model and soundOpen into them. Cancel just closes, as nothing outside the widgets has
 * changed by then.
 */
#include "shell/general_settings_dialog.h"

#include "platform/settings.h"
#include "shell/dialog_style.h"
#include "shell/file_commands.h"
#include "shell/user_prompts.h"
#include "sound/wave_output.h"
#include "spectrum/frame.h"
#include "spectrum/models.h"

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
    // Captions, buttons and speedDelays are matched by index, so all three must keep one order. At
    // 20 ms a frame the machine runs 50 frames a second, the 100% entry; 40 ms halves that and 10
    // ms doubles it.
    const std::array<QString, 4> speedCaptions = {
        QStringLiteral("&Slow - Limit emulation to 50% of real Spectrum speed"),
        QStringLiteral("&Real - Limit emulation to 100% real Spectrum speed"),
        QStringLiteral("&Double - Limit emulation to 200% real Spectrum speed"),
        QStringLiteral("&Fastest - Do not limit emulation speed")};
    for (size_t i = 0; i < speedOptions.size(); ++i) {
        // Radio buttons under one parent exclude each other, and the layout gives them all to
        // speedFrame.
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

// An interruptDelay equal to none of the four delays leaves every button unchecked; ApplyAndClose
// then finds none checked and keeps the delay as it was.
void GeneralSettingsDialog::Load() {
    for (size_t i = 0; i < speedOptions.size(); ++i)
        if (speedDelays[i] == interruptDelay) speedOptions[i]->setChecked(true);
    // Each entry's data is the model's number, as stored.
    for (int32_t model = 0; model < modelCount; ++model)
        modelList->addItem(QString::fromStdString(ModelName(Model(model))), model);
    // findData returns -1 for a model not in the list, which leaves no entry selected.
    modelList->setCurrentIndex(modelList->findData(int32_t(hardware.model)));
    soundBox->setEnabled(true);
    soundBox->setChecked(soundOpen);
}

void GeneralSettingsDialog::ApplyAndClose() {
    for (size_t i = 0; i < speedOptions.size(); ++i)
        if (speedOptions[i]->isChecked()) interruptDelay = speedDelays[i];
    SaveSettingNumber("InterruptDelay", interruptDelay);
    // With no entry selected the model stays as it is.
    const Model model =
        modelList->currentIndex() >= 0 ? Model(modelList->currentData().toInt()) : hardware.model;
    SaveSettingNumber("EmulatedModel", int32_t(model));
    const bool soundWanted = soundBox->isChecked();
    // The wish is stored, not the outcome: if OpenWaveOutput fails, soundOpen is false while the
    // setting stays 1.
    SaveSettingNumber("SoundEnabled", soundWanted ? 1 : 0);
    // The device is touched only when the box differs from soundOpen, so OK with the box unchanged
    // does not interrupt the sound.
    if (soundOpen && !soundWanted)
        CloseWaveOutput();
    else if (!soundOpen && soundWanted)
        soundOpen = OpenWaveOutput();
    // The dialog is hidden before the question appears, which is why OfferResetInto gives the
    // prompt parentWidget() and not this dialog.
    accept();
    if (model != hardware.model) OfferResetInto(model);
}

// A new model runs from a reset: now, in front of the user, or knowingly later, the running
// machine going on as it is until then.
void GeneralSettingsDialog::OfferResetInto(Model model) {
    const QString chosen = QString::fromStdString(ModelName(model));
    const QString running = QString::fromStdString(ModelName(hardware.model));
    const QString text =
        QStringLiteral("The %1 is chosen. Reset the Spectrum now to start it? The program "
                       "running now will be lost.\n\nWith Later the %2 runs on until the next "
                       "File > Reset Spectrum.")
            .arg(chosen, running);
    // The position of "Reset now" in the button list below; the two must change together. With any
    // other answer no reset is made.
    const int resetNow = 0;
    if (CurrentPrompts().Ask(parentWidget(), text,
                             {QStringLiteral("Reset now"), QStringLiteral("Later")}) == resetNow)
        ResetSpectrum();
}
