#include "shell/exact_hardware_item.h"

#include "processor/frame.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenu>

namespace {
constexpr int markRightMargin = 4, markTop = 6;

// Keeps to the strip's right end whatever width the window takes.
class ExactHardwareMark : public QLabel {
  public:
    explicit ExactHardwareMark(QWidget* strip)
        : QLabel(QStringLiteral("Exact timing"), strip) {
        setObjectName(QStringLiteral("exactHardwareMark"));
        strip->installEventFilter(this);
        Place();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize) Place();
        return false;
    }

  private:
    void Place() {
        adjustSize();
        move(parentWidget()->width() - width() - markRightMargin, markTop);
    }
};
} // namespace

void AddExactHardwareItem(QMenu* options, QWidget* statusStrip) {
    LoadExactHardwareSetting();
    options->addSeparator();
    QAction* item = options->addAction(QStringLiteral("&Exact Hardware Timing"));
    item->setObjectName(QStringLiteral("exactHardwareItem"));
    item->setCheckable(true);
    item->setChecked(exactHardware);
    auto* mark = new ExactHardwareMark(statusStrip);
    mark->setVisible(exactHardware);
    // The menu runs within the frame end, so the frame loop sees the change at the next frame.
    QObject::connect(item, &QAction::toggled, mark, [mark](bool on) {
        ChooseExactHardware(on);
        mark->setVisible(on);
    });
}
