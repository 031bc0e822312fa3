/*
 * Ties a set of recordings to menu items, a status mark and the platform's frame observer.
 * Starting goes from a menu item to the recording's Start; a recording reports back through its
 * changed callback, which runs Follow. Follow installs the observer while something runs and
 * removes it afterwards, and the observer passes frame ends on to the running recordings. Closing
 * the window stops whatever still runs.
 */
#include "shell/record_menu.h"

#include "shell/qt_platform.h"
#include "shell/recordings.h"
#include "shell/status_strip.h"

#include <QAction>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {
// How often a running recording's remark (frames left out) is brought up to date.
constexpr int framesPerMarkUpdate = 25;

// "sound", "sound and GIF", "sound, GIF and RZX".
QString Listed(const QStringList& names) {
    if (names.size() < 2) return names.value(0);
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           names.last();
}
} // namespace

RecordMenu::RecordMenu(QMainWindow* window, StatusStrip* strip)
    : QObject(window), window(window), strip(strip) {
    menu = window->menuBar()->addMenu(QStringLiteral("&Record"));
    menu->setObjectName(QStringLiteral("recordMenu"));
    stopSeparator = menu->addSeparator();
    stopItem = menu->addAction(QStringLiteral("&Stop"), this, [this] { StopAll(); });
    // What can be done depends on what runs when the menu opens.
    connect(menu, &QMenu::aboutToShow, this, [this] {
        // startItems and recordings share an index, so Add must append to both.
        for (size_t i = 0; i < recordings.size(); ++i)
            startItems[i]->setEnabled(!recordings[i]->Running());
        stopItem->setEnabled(AnyRunning());
    });
    window->installEventFilter(this);
    Add(std::make_unique<SoundToWav>());
    Add(std::make_unique<AnimationToGif>());
}

RecordMenu::~RecordMenu() {
    // The observer holds this object's address, so it must be gone before the object is.
    if (observing)
        if (QtPlatform* platform = CurrentQtPlatform()) platform->SetFrameObserver({});
}

QAction* RecordMenu::Add(std::unique_ptr<Recording> recording) {
    Recording* added = recording.get();
    added->changed = [this] { Follow(); };
    // Before the separator that leads to Stop.
    QAction* item = new QAction(added->MenuCaption(), menu);
    menu->insertAction(stopSeparator, item);
    // The raw pointer stays valid when the vector grows, since the vector holds owners and the
    // recording itself does not move.
    connect(item, &QAction::triggered, this, [this, added] { added->Start(window); });
    recordings.push_back(std::move(recording));
    startItems.push_back(item);
    return item;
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

void RecordMenu::ShowMark() {
    strip->SetMark(StatusStrip::recordingMark, MarkText(),
                   AnyRunning() ? QStringLiteral("Rec") : QString());
}

void RecordMenu::Follow() {
    ShowMark();
    const bool wanted = AnyRunning();
    if (wanted == observing) return;
    QtPlatform* platform = CurrentQtPlatform();
    // observing is left as it was, so a later call tries again.
    if (!platform) return;
    observing = wanted;
    platform->SetFrameObserver(wanted ? std::function<void()>([this] { FrameEnded(); })
                                      : std::function<void()>());
}

// Runs inside the platform's stored observer; a recording that called changed here could make
// Follow replace that function while it executes.
void RecordMenu::FrameEnded() {
    for (const auto& recording : recordings)
        if (recording->Running()) recording->FrameEnded();
    if (++framesSinceMark < framesPerMarkUpdate) return;
    framesSinceMark = 0;
    ShowMark();
}

bool RecordMenu::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window && event->type() == QEvent::Close && AnyRunning()) StopAll();
    // The filter sees the event before the window does; false lets the close go on to it.
    return false;
}
