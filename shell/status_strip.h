#pragma once
// The strip at the foot of the main window: the machine's text at the left (the model, the
// tape), marks at the right end (the speed, exact timing) and, for a moment, a notice in the
// text's place. However narrow the window, every part stays readable and none overlaps
// another: the parts are shortened first, and only what still does not fit is elided.
#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>

class QFrame;
class QLabel;

class StatusStrip : public QWidget {
    Q_OBJECT
  public:
    // Marks from the text towards the right end.
    enum Mark { recordingMark, speedMark, exactTimingMark, markCount };

    explicit StatusStrip(QWidget* parent);

    // The machine's text, its parts joined by statusPartSeparator.
    void SetText(const QString& text);
    QString Text() const { return text; }
    // An empty caption takes the mark away; brief is shown when the full one does not fit.
    void SetMark(Mark mark, const QString& full, const QString& brief);
    // Shown in the text's place for a moment.
    void ShowNotice(const QString& notice);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void LayOut();

    QString text;
    QLabel* textLabel;
    QLabel* noticeLabel;
    QTimer noticeTimer;
    struct MarkCaptions {
        QString full, brief;
        QLabel* label;
    };
    std::array<MarkCaptions, markCount> marks;
    QFrame* separator;
};

// The machine's text shortened as a narrow strip shows it: each model name without the
// "ZX Spectrum " before it, and the parts closer together.
QString BriefStatusText(const QString& text);
