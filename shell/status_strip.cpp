/*
 * Keeps the strip's captions and places them anew whenever something changes. A new text, mark or
 * notice, a new width and the end of a notice each lead to LayOut, which works out the whole strip
 * from the stored state. The notice timer doubles as the flag for what stands at the left: the
 * notice while it runs, the machine's text otherwise. The text and the marks' captions are stored
 * in full, apart from what the labels show, so a widened strip can return to the longer forms.
 */
#include "shell/status_strip.h"

#include "platform/platform.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>

namespace {
constexpr int margin = 4, textTop = 6, markGap = 12;
constexpr int noticeMilliseconds = 2500;
const QString separator = QString::fromLatin1(statusPartSeparator);
const QString briefSeparator = QStringLiteral("   ");
const QString modelPrefix = QStringLiteral("ZX Spectrum ");

// The part stays hidden until LayOut gives it a caption and a place. Plain text keeps a caption
// with < or & in it from being read as markup.
QLabel* AddPart(QWidget* strip, const char* name) {
    auto* label = new QLabel(strip);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->hide();
    return label;
}

// A pixel to spare for the glyphs' overhang.
int PartWidth(const QFontMetrics& metrics, const QString& caption) {
    return caption.isEmpty() ? 0 : metrics.horizontalAdvance(caption) + 1;
}

void Show(QLabel* label, const QString& caption, int left, int width) {
    // The text goes in first, since the height comes from the label's sizeHint, which depends on
    // it.
    label->setText(caption);
    label->setGeometry(left, textTop, width, label->sizeHint().height());
    label->show();
}
} // namespace

// The parts "ZX Spectrum 128" and "Game" become "128   Game". A part that is the prefix alone
// keeps it, so the removal leaves no part empty.
QString BriefStatusText(const QString& text) {
    QStringList parts = text.split(separator);
    for (QString& part : parts)
        if (part.startsWith(modelPrefix) && part.size() > modelPrefix.size())
            part.remove(0, modelPrefix.size());
    return parts.join(briefSeparator);
}

StatusStrip::StatusStrip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("statusStrip"));
    // The strip keeps the system's window colour whatever the border is.
    setAutoFillBackground(true);
    QPalette stripPalette = palette();
    stripPalette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    setPalette(stripPalette);
    separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setLineWidth(1);
    textLabel = AddPart(this, "statusText");
    noticeLabel = AddPart(this, "statusNotice");
    marks[recordingMark].label = AddPart(this, "recordingMark");
    QPalette red = marks[recordingMark].label->palette();
    red.setColor(QPalette::WindowText, QColor(176, 0, 0));
    marks[recordingMark].label->setPalette(red);
    marks[speedMark].label = AddPart(this, "speedMark");
    marks[exactTimingMark].label = AddPart(this, "exactHardwareMark");
    // A single-shot timer is already inactive when its timeout arrives, so the LayOut it calls
    // finds no notice and brings the text back.
    noticeTimer.setSingleShot(true);
    connect(&noticeTimer, &QTimer::timeout, this, &StatusStrip::LayOut);
    // This runs LayOut, which uses every mark's label, so all of them must have been made by now.
    SetText(QStringLiteral("Starting the Spectrum..."));
}

void StatusStrip::SetText(const QString& newText) {
    text = newText;
    LayOut();
}

void StatusStrip::SetMark(Mark mark, const QString& full, const QString& brief) {
    marks[mark].full = full;
    marks[mark].brief = brief;
    LayOut();
}

void StatusStrip::ShowNotice(const QString& notice) {
    noticeLabel->setText(notice);
    // Started before LayOut, which takes a running timer to mean a notice. A second notice starts
    // the time again.
    noticeTimer.start(noticeMilliseconds);
    LayOut();
}

void StatusStrip::resizeEvent(QResizeEvent*) {
    separator->setGeometry(0, 0, width(), 2);
    LayOut();
}

// The text and every mark in full if they fit; else the text shortened, then the marks; what
// still does not fit is the text, elided. Marks that alone are wider than the strip go,
// nearest the text first.
void StatusStrip::LayOut() {
    const QFontMetrics metrics(font());
    const int room = width() - 2 * margin;
    const bool noticeShown = noticeTimer.isActive();
    const QString shown = noticeShown ? noticeLabel->text() : text;
    std::array<bool, markCount> present{};
    for (size_t i = 0; i < marks.size(); ++i)
        present[i] = !marks[i].full.isEmpty();
    auto marksWidth = [&](bool brief) {
        int total = 0;
        for (size_t i = 0; i < marks.size(); ++i)
            if (present[i])
                total += markGap + PartWidth(metrics, brief ? marks[i].brief : marks[i].full);
        return total;
    };
    const QString briefText = BriefStatusText(shown);
    const struct {
        const QString& text;
        bool briefMarks;
    } levels[] = {{shown, false}, {briefText, false}, {briefText, true}};
    // Still null after the loop when no level fits; the brief marks are then the ones measured and
    // shown.
    QString caption;
    bool briefMarks = true;
    for (const auto& level : levels)
        if (PartWidth(metrics, level.text) + marksWidth(level.briefMarks) <= room) {
            caption = level.text;
            briefMarks = level.briefMarks;
            break;
        }
    if (caption.isNull()) {
        for (size_t i = 0; i < marks.size() && marksWidth(true) > room; ++i)
            present[i] = false;
        // The 1 is the spare pixel PartWidth adds again. In a strip 200 wide room is 192; one mark
        // 20 wide in brief takes 12 + 21 = 33, the text is cut to 158 and measures 159, and 159 +
        // 33 fills the 192.
        caption = metrics.elidedText(briefText, Qt::ElideRight, room - marksWidth(true) - 1);
    }

    QLabel* textPart = noticeShown ? noticeLabel : textLabel;
    (noticeShown ? textLabel : noticeLabel)->hide();
    Show(textPart, caption, margin, PartWidth(metrics, caption));
    int right = width() - margin;
    // From the right end inwards, so a mark that is absent leaves no hole: the next one moves up
    // to the end.
    for (size_t i = marks.size(); i-- > 0;) {
        QLabel* label = marks[i].label;
        if (!present[i]) {
            label->hide();
            continue;
        }
        const QString& markCaption = briefMarks ? marks[i].brief : marks[i].full;
        const int markWidth = PartWidth(metrics, markCaption);
        right -= markWidth;
        Show(label, markCaption, right, markWidth);
        right -= markGap;
    }
}
