#include "shell/main_window.h"

#include "machine/joystick.h"
#include "machine/keyboard.h"
#include "platform/settings.h"
#include "shell/about_box.h"
#include "shell/debug_menu.h"
#include "shell/display_options_dialog.h"
#include "shell/display_widget.h"
#include "shell/exact_hardware_item.h"
#include "shell/file_commands.h"
#include "shell/general_settings_dialog.h"
#include "shell/input_recording_menu.h"
#include "shell/joystick_keys.h"
#include "shell/key_translation.h"
#include "shell/keyboard_window.h"
#include "shell/picture_fit.h"
#include "shell/recent_files.h"
#include "shell/record_menu.h"
#include "shell/run_controls.h"
#include "shell/screenshots.h"
#include "shell/startup.h"
#include "shell/status_strip.h"
#include "shell/stereo_menu.h"
#include "shell/tape_menu.h"
#include "shell/time_controls.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QLayout>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <optional>

// The client area: the scene in the border colour (the palette's window colour), black bars
// wherever the scene's proportions leave room.
class MainWindow::Stage : public QWidget {
  public:
    explicit Stage(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
    QRect Scene() const { return scene; }
    void SetScene(const QRect& rect) {
        if (rect == scene) return;
        scene = rect;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (scene != rect()) painter.fillRect(rect(), Qt::black);
        painter.fillRect(scene, palette().color(QPalette::Window));
    }

  private:
    QRect scene;
};

namespace {
constexpr int statusHeight = 25;
// Half the smallest scene, and a size no screen reaches.
constexpr QSize minimumScene(140, 110), largestScene(16384, 16384);

QFrame* AddEtchedLine(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setLineWidth(1);
    return line;
}

QColor ColourFromValue(uint32_t colour) {
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}
} // namespace

MainWindow::MainWindow() : keyTranslationUsesXkb(PlatformGivesXkbKeycodes()) {
    setWindowTitle(QStringLiteral("Mirelt"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

    borderArea = new Stage(this);
    borderArea->setObjectName(QStringLiteral("borderArea"));
    borderArea->setFocusPolicy(Qt::StrongFocus);
    QPalette borderPalette = borderArea->palette();
    borderPalette.setColor(QPalette::Window, ColourFromValue(backgroundColour));
    borderArea->setPalette(borderPalette);
    setCentralWidget(borderArea);

    menuSeparator = AddEtchedLine(borderArea);
    display = new DisplayWidget(borderArea);
    display->move(pictureOrigin);
    connect(display, &DisplayWidget::PictureResized, this, &MainWindow::LayOutScene);

    statusStrip = new StatusStrip(borderArea);

    BuildMenus();
    setAcceptDrops(true);
    // Any size the user drags it to; the scene scales to fit.
    borderArea->setMinimumSize(minimumScene + QSize(0, statusHeight));
    sizeSettling = new QTimer(this);
    sizeSettling->setSingleShot(true);
    sizeSettling->setInterval(500);
    connect(sizeSettling, &QTimer::timeout, this, &MainWindow::StoreDraggedSize);
    ResizeClientArea();

    qApp->installEventFilter(this);
    borderArea->setFocus();
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
}

void MainWindow::BuildMenus() {
    QMenu* fileMenu =
        AddMenu(QStringLiteral("&File"),
                {QStringLiteral("&Open..."), QStringLiteral("&Save As..."), QStringLiteral("-"),
                 QStringLiteral("&Reset Spectrum"), QStringLiteral("-"), QStringLiteral("E&xit")},
                &MainWindow::FileMenuClick);
    AddStandardShortcuts(fileMenu);
    fileMenu->addSeparator();
    recentFilesMenu = fileMenu->addMenu(QStringLiteral("Recent &Files"));
    recentFilesMenu->setObjectName(QStringLiteral("recentFiles"));
    connect(recentFilesMenu, &QMenu::aboutToShow, this, &MainWindow::FillRecentFilesMenu);
    AddFileItems(fileMenu);
    QMenu* options =
        AddMenu(QStringLiteral("&Options"),
                {QStringLiteral("&General Settings..."), QStringLiteral("&Display...")},
                &MainWindow::OptionsMenuClick);
    AddViewItems(options);
    AddTypingItem(options);
    runControls = new RunControls(this, options);
    timeControls = new TimeControls(this, options);
    AddStereoMenu(options);
    AddExactHardwareItem(options, statusStrip);
    AddTapeMenu(this, fileMenu);
    AddInputRecordingItems(this, new RecordMenu(this, statusStrip));
    new DebugMenu(this, fileMenu);
    AddMenu(QStringLiteral("&Help"),
            {QStringLiteral("Spectrum &Keyboard..."), QStringLiteral("-"),
             QStringLiteral("&About Mirelt...")},
            &MainWindow::HelpMenuClick);
}

// Open, Save As and Exit by the desktop's keys, also while the menu bar is hidden (full screen).
// With the right Ctrl the keys stay the Spectrum's (CtrlKeys).
void MainWindow::AddStandardShortcuts(QMenu* file) {
    const std::pair<int, QKeyCombination> shortcuts[] = {
        {1, Qt::CTRL | Qt::Key_O}, {2, Qt::CTRL | Qt::Key_S}, {6, Qt::CTRL | Qt::Key_Q}};
    for (QAction* item : file->actions())
        for (const auto& [index, keys] : shortcuts)
            if (item->data().toInt() == index) {
                item->setShortcut(QKeySequence(keys));
                addAction(item);
            }
}

void MainWindow::AddFileItems(QMenu* file) {
    QAction* screenshot = file->addAction(QStringLiteral("Save Screens&hot..."));
    connect(screenshot, &QAction::triggered, this, [this] {
        SaveScreenshotAs(*this);
        RestartWaveQueue();
    });
    file->addSeparator();
    QAction* save = file->addAction(QStringLiteral("&Quick Save"));
    save->setShortcut(QKeySequence(Qt::Key_F2));
    addAction(save);
    connect(save, &QAction::triggered, this, [this] { QuickSave(*this); });
    QAction* load = file->addAction(QStringLiteral("Quick &Load"));
    load->setShortcut(QKeySequence(Qt::Key_F3));
    addAction(load);
    connect(load, &QAction::triggered, this, [this] { QuickLoad(this); });
}

// The window's keys work with the menu bar hidden (full screen) because the items belong to
// the window as well as to the menu.
void MainWindow::AddViewItems(QMenu* options) {
    options->addSeparator();
    fullScreenItem = options->addAction(QStringLiteral("&Full Screen"));
    fullScreenItem->setCheckable(true);
    fullScreenItem->setShortcuts({QKeySequence(Qt::Key_F11), QKeySequence(Qt::ALT | Qt::Key_Return),
                                  QKeySequence(Qt::ALT | Qt::Key_Enter)});
    addAction(fullScreenItem);
    connect(fullScreenItem, &QAction::triggered, this, [this] { SetFullScreen(!fullScreen); });
    // Escape leaves full screen; otherwise it stays the Spectrum's.
    leaveFullScreenKey = new QAction(this);
    leaveFullScreenKey->setShortcut(QKeySequence(Qt::Key_Escape));
    leaveFullScreenKey->setEnabled(false);
    addAction(leaveFullScreenKey);
    connect(leaveFullScreenKey, &QAction::triggered, this, [this] { SetFullScreen(false); });

    AddJoystickMenu(options);
    smoothScalingItem = options->addAction(QStringLiteral("&Smooth Scaling"));
    smoothScalingItem->setCheckable(true);
    connect(smoothScalingItem, &QAction::triggered, this, [this](bool smooth) {
        SetSmoothScaling(smooth);
        SaveSettingNumber("SmoothScaling", smooth ? 1 : 0);
    });
}

// The joystick's type and whether the cursor keys drive it, each kept in the settings as soon
// as it is chosen.
void MainWindow::AddJoystickMenu(QMenu* options) {
    QMenu* menu = options->addMenu(QStringLiteral("&Joystick"));
    menu->setObjectName(QStringLiteral("joystick"));
    auto* types = new QActionGroup(menu);
    const QStringList captions = {QStringLiteral("&None"), QStringLiteral("&Kempston"),
                                  QStringLiteral("Sinclair &1"), QStringLiteral("Sinclair &2"),
                                  QStringLiteral("&Cursor")};
    for (int type = 0; type < int(captions.size()); ++type) {
        QAction* item = menu->addAction(captions[type]);
        item->setCheckable(true);
        item->setData(type);
        types->addAction(item);
        connect(item, &QAction::triggered, this, [type] {
            SelectJoystick(type);
            SaveSettingNumber("Joystick", type);
        });
    }
    menu->addSeparator();
    QAction* cursorKeys = menu->addAction(QStringLiteral("Cursor Keys &Drive the Joystick"));
    cursorKeys->setCheckable(true);
    connect(cursorKeys, &QAction::triggered, this, [](bool drive) {
        ReleaseJoystickKeys();
        cursorKeysDriveJoystick = drive;
        SaveSettingNumber("JoystickCursorKeys", drive ? 1 : 0);
    });
    // The checks follow the machine's state whenever the menu opens.
    connect(menu, &QMenu::aboutToShow, this, [types, cursorKeys] {
        for (QAction* item : types->actions())
            item->setChecked(item->data().toInt() == joystick.type);
        cursorKeys->setChecked(cursorKeysDriveJoystick);
    });
}

// What Shift with a digit types, kept in the settings as soon as it is chosen.
void MainWindow::AddTypingItem(QMenu* options) {
    QAction* item = options->addAction(QStringLiteral("PC S&ymbols on Shifted Digits"));
    item->setCheckable(true);
    connect(item, &QAction::triggered, this, [](bool on) {
        keyboard.pcSymbolsOnShiftedDigits = on;
        SaveSettingNumber("PCSymbolsOnShiftedDigits", on ? 1 : 0);
    });
    connect(options, &QMenu::aboutToShow, this,
            [item] { item->setChecked(keyboard.pcSymbolsOnShiftedDigits); });
}

void MainWindow::SetFullScreen(bool full) {
    if (full == fullScreen) return;
    fullScreen = full;
    fullScreenItem->setChecked(full);
    leaveFullScreenKey->setEnabled(full);
    menuBar()->setVisible(!full);
    if (full) {
        windowedGeometry = geometry();
        showFullScreen();
        // Without a window manager that honours the request the window is made the screen's
        // size itself, once the manager has had time to act.
        QTimer::singleShot(250, this, [this] {
            if (fullScreen && geometry() != screen()->geometry()) setGeometry(screen()->geometry());
        });
    } else {
        showNormal();
        setGeometry(windowedGeometry);
        // A Display Options size chosen while full screen applies now.
        if (exactSizePending) ResizeClientArea();
        exactSizePending = false;
    }
    LayOutScene();
}

void MainWindow::SetSmoothScaling(bool smooth) {
    smoothScalingItem->setChecked(smooth);
    display->SetSmoothScaling(smooth);
}

QImage MainWindow::SceneImage() const {
    return borderArea->grab(borderArea->Scene()).toImage().convertToFormat(QImage::Format_RGB32);
}

QSize MainWindow::WindowExtra() const {
    return frameGeometry().size() - borderArea->size() + QSize(0, statusHeight);
}

QMenu* MainWindow::AddMenu(const QString& caption, const QStringList& items,
                           void (MainWindow::*click)(int)) {
    QMenu* menu = menuBar()->addMenu(caption);
    for (int index = 1; index <= int(items.size()); ++index) {
        const QString& item = items[index - 1];
        if (item == QLatin1String("-")) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(item);
        action->setData(index);
        connect(action, &QAction::triggered, this, [this, click, index] { (this->*click)(index); });
    }
    return menu;
}

// Rebuilt each time it opens, so it always shows what the settings hold.
void MainWindow::FillRecentFilesMenu() {
    recentFilesMenu->clear();
    const QStringList files = ReadRecentFiles();
    for (int i = 0; i < int(files.size()); ++i) {
        const QString& file = files[i];
        QString caption = fontMetrics().elidedText(file, Qt::ElideMiddle, 480);
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action =
            recentFilesMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(caption));
        action->setData(file);
        connect(action, &QAction::triggered, this, [this, file] { OpenRecentFile(this, file); });
    }
    if (!files.isEmpty()) recentFilesMenu->addSeparator();
    QAction* clear = recentFilesMenu->addAction(QStringLiteral("&Clear List"));
    clear->setEnabled(!files.isEmpty());
    connect(clear, &QAction::triggered, this, [this] {
        ClearRecentFiles();
        FillRecentFilesMenu();
    });
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

// The file opens after the drop has been answered, as if chosen from the menu.
void MainWindow::dropEvent(QDropEvent* event) {
    const QString file = DroppedFile(event->mimeData());
    if (file.isEmpty()) return;
    event->acceptProposedAction();
    QMetaObject::invokeMethod(
        this, [file] { OpenNamedFile(file); }, Qt::QueuedConnection);
}

QString MainWindow::DroppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) return QString();
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return QString();
}

void MainWindow::SetBackgroundColour(uint32_t colour) {
    if (colour == backgroundColour) return;
    backgroundColour = colour;
    QPalette borderPalette = borderArea->palette();
    borderPalette.setColor(QPalette::Window, ColourFromValue(colour));
    borderArea->setPalette(borderPalette);
}

void MainWindow::SetStatusText(const QString& text) {
    statusStrip->SetText(text);
}

QString MainWindow::StatusText() const {
    return statusStrip->Text();
}

void MainWindow::SetClientWidth(int width) {
    clientWidth = width;
    ResizeClientArea();
}

void MainWindow::SetClientHeight(int height) {
    clientHeight = height;
    ResizeClientArea();
}

void MainWindow::SetPictureOrigin(int left, int top) {
    pictureOrigin = QPoint(left, top);
    LayOutScene();
}

// The window takes the exact size for the scene; the user may resize it afterwards.
void MainWindow::ResizeClientArea() {
    if (fullScreen) {
        exactSizePending = true;
    } else {
        layout()->activate();
        const QSize extra = size() - borderArea->size();
        resize(extra + QSize(clientWidth, clientHeight + statusHeight));
        layout()->activate();
    }
    LayOutScene();
}

void MainWindow::ResizeScene(QSize scene) {
    if (fullScreen) return;
    layout()->activate();
    resize(size() - borderArea->size() + scene + QSize(0, statusHeight));
    layout()->activate();
    LayOutScene();
}

void MainWindow::RestoreDraggedSize() {
    const std::optional<int32_t> width = ReadSettingInteger("WindowWidth");
    const std::optional<int32_t> height = ReadSettingInteger("WindowHeight");
    if (!width || !height) return;
    // Stored on a larger screen, or edited by hand: within this screen, and no smaller than
    // the window goes.
    const QSize room = screen()->availableGeometry().size() - WindowExtra();
    const QSize scene =
        QSize(*width, *height).boundedTo(room).boundedTo(largestScene).expandedTo(minimumScene);
    ResizeScene(scene);
}

// Only a size the user chose is kept: one the program set itself (a Display Options size)
// is stored only to replace a dragged size stored before.
void MainWindow::StoreDraggedSize() {
    if (fullScreen || isMaximized() || isMinimized()) return;
    const QSize scene = borderArea->size() - QSize(0, statusHeight);
    const std::optional<int32_t> width = ReadSettingInteger("WindowWidth");
    const std::optional<int32_t> height = ReadSettingInteger("WindowHeight");
    if (!width && !height && scene == QSize(clientWidth, clientHeight)) return;
    if (width == scene.width() && height == scene.height()) return;
    SaveSettingNumber("WindowWidth", scene.width());
    SaveSettingNumber("WindowHeight", scene.height());
}

void MainWindow::LayOutScene() {
    const int width = borderArea->width();
    const int strip = fullScreen ? 0 : statusHeight;
    const QSize scene(clientWidth, clientHeight);
    const QRect fitted = FitScene(QSize(width, borderArea->height() - strip), scene);
    borderArea->SetScene(fitted);
    display->setGeometry(
        MapIntoFit(QRect(pictureOrigin, display->Picture().size()), scene, fitted));
    menuSeparator->setVisible(!fullScreen);
    menuSeparator->setGeometry(0, 0, width, 2);
    statusStrip->setVisible(!fullScreen);
    statusStrip->setGeometry(0, borderArea->height() - statusHeight, width, statusHeight);
}

void MainWindow::FileMenuClick(int index) {
    switch (index) {
    case 1: OpenSnapshotOrRom(this); break;
    case 2: SaveSnapshotAs(this); break;
    case 4: ResetSpectrum(); break;
    case 6: close(); break;
    default: break;
    }
}

// A modal dialog stops the frames: the sound fades out before it is built, and starts afresh
// after.
void MainWindow::OptionsMenuClick(int index) {
    if (index != 1 && index != 2) return;
    RestartWaveQueue();
    if (index == 1) {
        GeneralSettingsDialog dialog(this);
        dialog.exec();
        runControls->ShowSpeed();
    } else {
        DisplayOptionsDialog dialog(this);
        dialog.exec();
    }
    RestartWaveQueue();
}

void MainWindow::HelpMenuClick(int index) {
    if (index == 1) {
        OpenKeyboardWindow();
    } else if (index == 3) {
        RestartWaveQueue();
        AboutBox box(this);
        box.exec();
    } else {
        return;
    }
    RestartWaveQueue();
}

KeyboardWindow* MainWindow::OpenKeyboardWindow() {
    if (!keyboardWindow) keyboardWindow = new KeyboardWindow(this);
    keyboardWindow->show();
    keyboardWindow->raise();
    keyboardWindow->activateWindow();
    return keyboardWindow;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Resize && watched == borderArea) {
        LayOutScene();
        sizeSettling->start();
    }
    if (type == QEvent::FocusOut) LetGoOfKeysIfTheKeyboardLeft(watched);
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease &&
         type != QEvent::ShortcutOverride) ||
        !watched->isWidgetType())
        return QMainWindow::eventFilter(watched, event);
    // Keys for this window, except while the menu bar has taken the keyboard (after Alt, or
    // Escape from a menu); the keys it leaves unused come on to the window itself.
    auto* receiver = static_cast<QWidget*>(watched);
    if (receiver->window() != this || receiver == menuBar() || menuBar()->isAncestorOf(receiver) ||
        menuBar()->hasFocus())
        return QMainWindow::eventFilter(watched, event);
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (type == QEvent::ShortcutOverride) {
        // Accepted, the key is no shortcut and comes on as a key press.
        const bool spectrums = ctrlKeys.SpectrumTakes(key);
        if (spectrums) event->accept();
        return spectrums;
    }
    ctrlKeys.Follow(key);
    if (runControls->TakesKey(key) || timeControls->TakesKey(key)) return true;
    if (InputPlaybackTakesKey(key)) return true;
    // Qt repeats a held key as release and press pairs; only the presses reach the Spectrum,
    // so a held key stays down.
    if (type == QEvent::KeyRelease && key.isAutoRepeat()) return true;
    if (JoystickKeyEvent(key, type == QEvent::KeyPress)) return true;
    const uint16_t virtualKey = VirtualKeyFromEvent(key, keyTranslationUsesXkb);
    const uint16_t shiftState = ShiftStateFromEvent(key, virtualKey);
    const bool down = type == QEvent::KeyPress;
    // Alt key-downs belong to the menus' access keys.
    // The character the PC's layout makes of the key, for the keys typed by what they show.
    const QList<uint> text = key.text().toUcs4();
    const char32_t character = text.size() == 1 ? char32_t(text[0]) : 0;
    if (!down || (shiftState & shiftStateAlt) == 0)
        ApplyTypedKeyEvent(down, virtualKey, character, shiftState);
    // The Alt key itself goes on to the menu bar; every other key belongs to the Spectrum.
    constexpr uint16_t altKey = 18;
    return virtualKey != altKey;
}

// The key-ups of keys held now will go to a menu, a dialog or another window, or nowhere.
// Focus-out covers them all: Qt sends it for a popup opening, the menu bar taking the keyboard
// after Alt, and the window deactivating.
void MainWindow::LetGoOfKeysIfTheKeyboardLeft(QObject* losing) {
    if (!losing->isWidgetType()) return;
    auto* widget = static_cast<QWidget*>(losing);
    if (widget->window() == this && widget != menuBar() && !menuBar()->isAncestorOf(widget)) {
        LiftAllKeys();
        ReleaseJoystickKeys();
        ctrlKeys.LetGo();
        runControls->LetGoOfKeys();
        timeControls->LetGoOfKeys();
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!unloaded && !MayLetTapeGo(this, QStringLiteral("Mirelt closes"))) {
        event->ignore();
        return;
    }
    if (!unloaded) {
        unloaded = true;
        if (sizeSettling->isActive()) StoreDraggedSize();
        if (keyboardWindow) keyboardWindow->close();
        UnloadMainWindow();
    }
    event->accept();
}
