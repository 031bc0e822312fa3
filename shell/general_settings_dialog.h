#pragma once
// General Settings: the emulated model, sound output on or off, and the emulation speed. OK
// with another model asks whether to reset into it now.
#include "machine/hardware.h"

#include <QDialog>

#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QRadioButton;

class GeneralSettingsDialog : public QDialog {
    Q_OBJECT
  public:
    explicit GeneralSettingsDialog(QWidget* parent = nullptr);

    QComboBox* ModelList() const { return modelList; }
    QCheckBox* SoundBox() const { return soundBox; }
    // In the order slow, real, double, fastest.
    const std::array<QRadioButton*, 4>& SpeedOptions() const { return speedOptions; }

    // The milliseconds per frame of each speed option, in the same order.
    static constexpr std::array<int32_t, 4> speedDelays = {40, 20, 10, 0};

  private:
    void Load();
    void ApplyAndClose();
    void OfferResetInto(Model model);

    QComboBox* modelList;
    QCheckBox* soundBox;
    std::array<QRadioButton*, 4> speedOptions{};
};
