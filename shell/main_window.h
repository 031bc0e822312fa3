#pragma once
// The main window: the Spectrum picture on the border, the status strip, the three menus, and
// the key preview that turns the PC keyboard into Spectrum key events.
#include <QMainWindow>
#include <QPointer>

#include <cstdint>

class DisplayWidget;
class KeyboardWindow;
class QFrame;
class QLabel;
class QMenu;
class QMimeData;

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    MainWindow();
    ~MainWindow() override;

    DisplayWidget& Display() { return *display; }
    uint32_t BackgroundColour() const { return backgroundColour; }
    void SetBackgroundColour(uint32_t colour);
    void SetStatusText(const QString& text);
    QString StatusText() const;
    // The client area around the picture (border included, status strip excluded).
    void SetClientWidth(int width);
    void SetClientHeight(int height);
    void SetPictureOrigin(int left, int top);

    // The menus as control arrays: one handler each, given the item's index.
    void FileMenuClick(int index);
    void OptionsMenuClick(int index);
    void HelpMenuClick(int index);

    KeyboardWindow* OpenKeyboardWindow();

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
    void LetGoOfKeysIfTheKeyboardLeft(QObject* losing);

    QWidget* borderArea;
    QFrame* menuSeparator;
    DisplayWidget* display;
    QWidget* statusStrip;
    QFrame* statusSeparator;
    QLabel* statusLabel;
    QMenu* recentFilesMenu;
    QPointer<KeyboardWindow> keyboardWindow;
    uint32_t backgroundColour = 0xC0C0C0; // Spectrum white until the machine sets a border
    int clientWidth = 280, clientHeight = 220;
    bool keyTranslationUsesXkb;
    bool unloaded = false;
};
