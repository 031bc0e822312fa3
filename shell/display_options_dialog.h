/*
 * Declares the dialog and its table of sizes, whose order ties each entry to a button.
 */
#pragma once
// Display Options: the size of the Spectrum picture, 1 to 3 times in each direction.
#include <QDialog>

#include <array>

class QRadioButton;

class DisplayOptionsDialog : public QDialog {
    Q_OBJECT
  public:
    explicit DisplayOptionsDialog(QWidget* parent = nullptr);

    struct SizeOption {
        const char* caption;
        int width, height;
    };
    // Entry i belongs to sizeButtons[i], so both arrays must keep the same length. The ampersand
    // in a caption marks its keyboard letter.
    static constexpr std::array<SizeOption, 5> sizeOptions = {{
        {"&Normal size (256 x 192)", 256, 192},
        {"Double &width (512 x 192)", 512, 192},
        {"Double &height (256 x 384)", 256, 384},
        {"&Doube size (512 x 384)", 512, 384},
        {"&Triple size (768 x 576)", 768, 576},
    }};

    const std::array<QRadioButton*, 5>& SizeButtons() const { return sizeButtons; }

  private:
    void ApplyAndClose();

    std::array<QRadioButton*, 5> sizeButtons{};
};
