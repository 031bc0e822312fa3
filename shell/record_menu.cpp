#include "shell/record_menu.h"

#include "shell/qt_platform.h"
#include "shell/recordings.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {
constexpr int markRightMargin = 4, markTop = 6, markGap = 16;
// How often a running recording's remark (frames left out) is brought up to date.
constexpr int framesPerMarkUpdate = 25;

// "sound", "sound and GIF", "sound, GIF and RZX".
QString Listed(const QStringList& names) {
    if (names.size() < 2) return names.value(0);
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           names.last();
}
} // namespace

// At the strip's right end, left of the exact timing mark while that shows.
class RecordMenu::Mark : public QLabel {
  public:
    explicit Mark(QWidget* strip) : QLabel(strip) {
        setObjectName(QStringLiteral("recordingMark"));
        QPalette red = palette();
        red.setColor(QPalette::WindowText, QColor(176, 0, 0));
        setPalette(red);
        strip->installEventFilter(this);
        if (QWidget* neighbour = Neighbour()) neighbour->installEventFilter(this);
        hide();
    }

    void Show(const QString& text) {
        if (text.isEmpty()) {
            hide();
            return;
        }
        if (text != this->text()) setText(text);
        Place();
        show();
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide ||
            type == QEvent::Move)
            Place();
        return false;
    }

  private:
    QWidget* Neighbour() const {
        return parentWidget()->findChild<QWidget*>(QStringLiteral("exactHardwareMark"),
                                                   Qt::FindDirectChildrenOnly);
    }

    void Place() {
        adjustSize();
        QWidget* neighbour = Neighbour();
        const int right = neighbour && neighbour->isVisibleTo(parentWidget())
                              ? neighbour->x() - markGap
                              : parentWidget()->width() - markRightMargin;
        move(right - width(), markTop);
    }
};

RecordMenu::RecordMenu(QMainWindow* window, QWidget* statusStrip)
    : QObject(window), window(window) {
    menu = window->menuBar()->addMenu(QStringLiteral("&Record"));
    menu->setObjectName(QStringLiteral("recordMenu"));
    menu->addSeparator();
    stopItem = menu->addAction(QStringLiteral("&Stop"), this, [this] { StopAll(); });
    mark = new Mark(statusStrip);
    // What can be done depends on what runs when the menu opens.
    connect(menu, &QMenu::aboutToShow, this, [this] {
        const QList<QAction*> items = menu->actions();
        for (size_t i = 0; i < recordings.size(); ++i)
            items[qsizetype(i)]->setEnabled(!recordings[i]->Running());
        stopItem->setEnabled(AnyRunning());
    });
    window->installEventFilter(this);
    Add(std::make_unique<SoundToWav>());
    Add(std::make_unique<AnimationToGif>());
}

RecordMenu::~RecordMenu() {
    if (observing)
        if (QtPlatform* platform = CurrentQtPlatform()) platform->SetFrameObserver({});
}

void RecordMenu::Add(std::unique_ptr<Recording> recording) {
    Recording* added = recording.get();
    added->changed = [this] { Follow(); };
    // Before the separator that leads to Stop.
    QAction* item = new QAction(added->MenuCaption(), menu);
    menu->insertAction(menu->actions().at(qsizetype(recordings.size())), item);
    connect(item, &QAction::triggered, this, [this, added] { added->Start(window); });
    recordings.push_back(std::move(recording));
}

bool RecordMenu::AnyRunning() const {
    for (const auto& recording : recordings)
        if (recording->Running()) return true;
    return false;
}

void RecordMenu::StopAll() {
    for (const auto& recording : recordings)
        if (recording->Running()) recording->Stop(window);
    Follow();
}

QString RecordMenu::MarkText() const {
    QStringList names;
    for (const auto& recording : recordings)
        if (recording->Running()) names << recording->StatusName();
    return names.isEmpty() ? QString() : QStringLiteral("Recording ") + Listed(names);
}

void RecordMenu::Follow() {
    mark->Show(MarkText());
    const bool wanted = AnyRunning();
    if (wanted == observing) return;
    QtPlatform* platform = CurrentQtPlatform();
    if (!platform) return;
    observing = wanted;
    platform->SetFrameObserver(wanted ? std::function<void()>([this] { FrameEnded(); })
                                      : std::function<void()>());
}

void RecordMenu::FrameEnded() {
    for (const auto& recording : recordings)
        if (recording->Running()) recording->FrameEnded();
    if (++framesSinceMark < framesPerMarkUpdate) return;
    framesSinceMark = 0;
    mark->Show(MarkText());
}

bool RecordMenu::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window && event->type() == QEvent::Close && AnyRunning()) StopAll();
    return false;
}
