/*
 * Builds the dialog and makes one plain label in it behave as a link. The constructor passes its
 * labels through AddPart, which routes their mouse events to eventFilter; there a move sets or
 * clears the underline and a left release on the link opens the guide. Moves over the bare box
 * come to mouseMoveEvent instead, which clears the underline.
 */
#include "shell/about_box.h"

#include "shell/dialog_style.h"
#include "shell/program_icon.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

// The widths are minimums, not limits: 1, 5 and 12345 give "Version 1.05.12345".
QString FormatVersionText(int major, int minor, int revision) {
    return QStringLiteral("Version %1.%2.%3")
        .arg(major)
        .arg(minor, 2, 10, QLatin1Char('0'))
        .arg(revision, 4, 10, QLatin1Char('0'));
}

// The application object has to exist first, since the folder of the running executable comes from
// it.
QUrl ProgramGuideAddress() {
    return QUrl::fromLocalFile(QCoreApplication::applicationDirPath() +
                               QStringLiteral("/README.md"));
}

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Mirelt"));
    // Without tracking, Qt reports moves only while a button is held, and the underline would not
    // follow the pointer.
    setMouseTracking(true);

    iconLabel = AddPart(new QLabel);
    iconLabel->setPixmap(DrawProgramIcon(32));
    iconLabel->setFixedSize(32, 32);

    QLabel* title = AddPart(new QLabel(QStringLiteral("Mirelt - Sinclair ZX Spectrum Emulator")));
    QFont boldFont = title->font();
    boldFont.setBold(true);
    title->setFont(boldFont);
    versionLabel = AddPart(new QLabel(
        FormatVersionText(MIRELT_VERSION_MAJOR, MIRELT_VERSION_MINOR, MIRELT_VERSION_REVISION)));

    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // The line is part of the box: moving over it reaches the box itself.
    line->setMouseTracking(true);

    QLabel* notice = AddPart(new QLabel(
        QStringLiteral("Emulates the ZX Spectrum 48K, 128, +2, +2A and +3. The guide:")));
    linkLabel = AddPart(new QLabel(ProgramGuideAddress().toString()));
    // The palette is a copy, changed and set back on this label alone, so the other labels keep
    // their text colour.
    QPalette linkPalette = linkLabel->palette();
    linkPalette.setColor(QPalette::WindowText, palette().color(QPalette::Highlight));
    linkLabel->setPalette(linkPalette);
    linkLabel->setCursor(Qt::PointingHandCursor);
    QLabel* terms = AddPart(new QLabel(QStringLiteral(
        "Mirelt is free to use and to pass on. It comes with no warranty of any\n"
        "kind. The Sinclair and Amstrad ROM images are not part of it; the 48K\n"
        "ROM shipped beside it is the free replacement from Debian's opense-basic.")));

    okButton = new QPushButton(QStringLiteral("OK"));
    okButton->setDefault(true);
    okButton->setAutoDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* heading = new QVBoxLayout;
    heading->addWidget(title);
    heading->addWidget(versionLabel);
    auto* top = new QHBoxLayout;
    top->addWidget(iconLabel, 0, Qt::AlignTop);
    top->addSpacing(8);
    top->addLayout(heading, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    // Constructed on the box, this becomes its layout; the widgets and inner layouts added below
    // come under the box, which deletes them with itself.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(line);
    layout->addWidget(notice);
    layout->addWidget(linkLabel);
    layout->addSpacing(6);
    layout->addWidget(terms);
    layout->addLayout(buttons);

    ApplyFixedDialogStyle(*this);
}

QLabel* AboutBox::AddPart(QLabel* label) {
    label->setMouseTracking(true);
    label->installEventFilter(this);
    return label;
}

void AboutBox::SetLinkUnderlined(bool underlined) {
    QFont font = linkLabel->font();
    // Moves come in streams, so the font is set only when the underline really changes.
    if (font.underline() == underlined) return;
    font.setUnderline(underlined);
    linkLabel->setFont(font);
}

bool AboutBox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        SetLinkUnderlined(watched == linkLabel);
        // Consumed here: passed on, the move could travel from the label up to the box, whose
        // mouseMoveEvent would clear the underline just set.
        return true;
    }
    if (watched == linkLabel && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        QDesktopServices::openUrl(ProgramGuideAddress());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The box's own empty area; the OK button has no part in this.
void AboutBox::mouseMoveEvent(QMouseEvent* event) {
    SetLinkUnderlined(false);
    QDialog::mouseMoveEvent(event);
}
