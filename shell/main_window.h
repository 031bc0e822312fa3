#pragma once
// The main window: the Spectrum picture on the border, the status strip, the three menus, and
// the key preview that turns the PC keyboard into Spectrum key events.
#include "shell/key_translation_ctrl.h"

#include <QMainWindow>
#include <QPointer>

#include <cstdint>

class DisplayWidget;
class KeyboardWindow;
class QFrame;
class QAction;
class QMenu;
class QMimeData;
class QTimer;
class RunControls;
class StatusStrip;
class TimeControls;

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    MainWindow();
    ~MainWindow() override;

    DisplayWidget& Display() { return *display; }
    uint32_t BackgroundColour() const { return backgroundColour; }
    void SetBackgroundColour(uint32_t colour);
    // The machine's text in the status strip.
    void SetStatusText(const QString& text);
    QString StatusText() const;
    StatusStrip& Strip() { return *statusStrip; }
    // The client area around the picture (border included, status strip excluded).
    void SetClientWidth(int width);
    void SetClientHeight(int height);
    // Where the picture sits on the border at the Display Options size.
    void SetPictureOrigin(int left, int top);
    // The window made just large enough for a scene area (the client area without the status
    // strip) of that size; the scene is fitted into it.
    void ResizeScene(QSize scene);
    // The size the user last dragged the window to (WindowWidth and WindowHeight), if one is
    // stored, kept within the screen.
    void RestoreDraggedSize();

    // Full screen: the scene fitted to the screen with black bars, no menus or status strip.
    void SetFullScreen(bool full);
    bool FullScreen() const { return fullScreen; }
    void SetSmoothScaling(bool smooth);
    // What the window adds round the client area at its exact size: menu bar, status strip
    // and the frame.
    QSize WindowExtra() const;
    // The picture on its border as the window shows it now, bars left out.
    QImage SceneImage() const;

    // The menus as control arrays: one handler each, given the item's index.
    void FileMenuClick(int index);
    void OptionsMenuClick(int index);
    void HelpMenuClick(int index);

    KeyboardWindow* OpenKeyboardWindow();
    RunControls& Controls() { return *runControls; }
    TimeControls& TimeItems() { return *timeControls; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void BuildMenus();
    QMenu* AddMenu(const QString& caption, const QStringList& items,
                   void (MainWindow::*click)(int));
    void FillRecentFilesMenu();
    // The first local file among the dropped items, or empty.
    static QString DroppedFile(const QMimeData* data);
    void ResizeClientArea();
    // Places the scene (the picture on its border) in whatever the client area now is.
    void LayOutScene();
    void AddViewItems(QMenu* options);
    void AddStandardShortcuts(QMenu* file);
    void AddFileItems(QMenu* file);
    void AddJoystickMenu(QMenu* options);
    void AddTypingItem(QMenu* options);
    void LetGoOfKeysIfTheKeyboardLeft(QObject* losing);
    // Keeps the window's size once a resize has settled, when it is one the user chose.
    void StoreDraggedSize();

    class Stage;
    Stage* borderArea;
    QFrame* menuSeparator;
    DisplayWidget* display;
    StatusStrip* statusStrip;
    QMenu* recentFilesMenu;
    QAction* fullScreenItem;
    QAction* leaveFullScreenKey;
    QAction* smoothScalingItem;
    RunControls* runControls;
    TimeControls* timeControls;
    QPointer<KeyboardWindow> keyboardWindow;
    uint32_t backgroundColour = 0xC0C0C0; // Spectrum white until the machine sets a border
    int clientWidth = 280, clientHeight = 220;
    QPoint pictureOrigin{12, 16};
    bool fullScreen = false;
    QRect windowedGeometry;        // restored on leaving full screen
    bool exactSizePending = false; // a Display Options size chosen while full screen
    bool keyTranslationUsesXkb;
    CtrlKeys ctrlKeys;
    bool unloaded = false;
    QTimer* sizeSettling; // a drag sends many resizes: the size is stored once it ends
};
