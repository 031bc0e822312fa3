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
    explicit ExactHardwareMark(QWidget* strip) : QLabel(QStringLiteral("Exact timing"), strip) {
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
    options->addSeparator();
    QAction* item = options->addAction(QStringLiteral("&Exact Hardware Timing"));
    item->setObjectName(QStringLiteral("exactHardwareItem"));
    item->setCheckable(true);
    auto* mark = new ExactHardwareMark(statusStrip);
    // The menu runs within the frame end, so the frame loop sees the change at the next frame.
    QObject::connect(item, &QAction::triggered, mark, [mark](bool on) {
        ChooseExactHardware(on);
        mark->setVisible(on);
    });
    item->setChecked(exactHardware);
    mark->setVisible(exactHardware);
}

void ShowExactHardwareState(QWidget* window) {
    if (auto* item = window->findChild<QAction*>(QStringLiteral("exactHardwareItem")))
        item->setChecked(exactHardware);
    if (auto* mark = window->findChild<QLabel*>(QStringLiteral("exactHardwareMark")))
        mark->setVisible(exactHardware);
}
