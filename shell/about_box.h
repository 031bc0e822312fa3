#pragma once
// About Mirelt: icon, name, version, a notice, the link to the program's guide, the terms.
#include <QDialog>
#include <QUrl>

class QLabel;
class QPushButton;

// "Version 1.20.0579": the minor number with at least two digits, the revision with four.
QString FormatVersionText(int major, int minor, int revision);
// Where the link leads: the README shipped beside the program.
QUrl ProgramGuideAddress();

class AboutBox : public QDialog {
    Q_OBJECT
  public:
    explicit AboutBox(QWidget* parent = nullptr);

    QLabel* VersionLabel() const { return versionLabel; }
    QLabel* LinkLabel() const { return linkLabel; }
    QLabel* IconLabel() const { return iconLabel; }
    QPushButton* OkButton() const { return okButton; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    void SetLinkUnderlined(bool underlined);
    QLabel* AddPart(QLabel* label);

    QLabel* iconLabel;
    QLabel* versionLabel;
    QLabel* linkLabel;
    QPushButton* okButton;
};
