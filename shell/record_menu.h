#pragma once
// The Record menu: an item per kind of recording to start it, Stop to end every recording that
// runs, and a mark in the status strip naming what is being recorded. Sound to WAV and
// Animation (GIF) are built in; other kinds join with Add, on the menu that
// window->findChild<RecordMenu*>() finds.
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;
class QWidget;
class StatusStrip;

// One kind of recording the menu starts and stops.
class Recording {
  public:
    virtual ~Recording() = default;
    virtual QString MenuCaption() const = 0; // "Sound to &WAV..."
    // What the status strip names while it runs: "sound", "GIF", with any remark after it.
    virtual QString StatusName() const = 0;
    virtual bool Running() const = 0;
    // Asks for the file and starts; a refusal is reported and changes nothing.
    virtual void Start(QWidget* parent) = 0;
    // Ends the recording and saves its file, reporting a failure.
    virtual void Stop(QWidget* parent) = 0;
    // At the end of every frame while it runs. It must not call `changed` from here.
    virtual void FrameEnded() {}
    // Set by the menu: call it when the recording starts or ends, by a command or by itself.
    std::function<void()> changed;
};

class RecordMenu : public QObject {
    Q_OBJECT
  public:
    // Adds "&Record" at the end of the window's menu bar (call it before Help) and its mark to
    // the status strip.
    RecordMenu(QMainWindow* window, StatusStrip* strip);
    ~RecordMenu() override;

    // Another kind of recording; its item goes after the others, before Stop, unless the
    // caller moves the item it is given.
    QAction* Add(std::unique_ptr<Recording> recording);
    QMenu* Menu() const { return menu; }
    bool AnyRunning() const;
    // Ends every recording that runs (the Stop item).
    void StopAll();

  protected:
    // Recordings are saved before the window closes.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The mark and the frame observer follow what runs.
    void Follow();
    void ShowMark();
    void FrameEnded();
    QString MarkText() const;

    QMainWindow* window;
    QMenu* menu;
    QAction* stopItem;
    QAction* stopSeparator;
    std::vector<QAction*> startItems; // one for each recording
    StatusStrip* strip;
    std::vector<std::unique_ptr<Recording>> recordings;
    bool observing = false;
    int framesSinceMark = 0;
};
