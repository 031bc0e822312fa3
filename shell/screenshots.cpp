/*
 * Saves the picture as PNG or raw screen memory, and keeps a single quick-save snapshot beside the
 * settings file. SaveScreenshotAs turns the dialog's answer into a path and a kind; SaveScreenshot
 * then builds the whole file in memory and hands it to the atomic writer. Quick Save and Quick
 * Load work on fixed paths and leave the snapshot itself to the general file commands.
 */
#include "shell/screenshots.h"

#include "machine/display.h"
#include "machine/memory.h"
#include "platform/atomic_file.h"
#include "platform/settings.h"
#include "shell/display_widget.h"
#include "shell/file_commands.h"
#include "shell/main_window.h"
#include "shell/recent_files.h"
#include "shell/settings_file.h"
#include "shell/status_strip.h"
#include "shell/user_prompts.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>

namespace {
// 6144 bytes of bitmap (256 x 192 pixels, 8 to a byte) and 768 of attributes (32 x 24 cells).
constexpr int screenMemorySize = 6912;

// Red is in the lowest byte, then green, then blue: 0x00C0FF gives red 255, green 192, blue 0.
QColor ColourFromValue(uint32_t colour) {
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

void ReportScreenshotFailure(const QString& path, const QString& reason) {
    CurrentPrompts().ShowMessage(nullptr,
                                 QStringLiteral("The screenshot '%1' could not be saved: %2. Any "
                                                "file already there was left as it was.")
                                     .arg(path, reason),
                                 MessageIcon::Exclamation);
}
} // namespace

QImage ScreenshotImage(MainWindow& window, bool oneTimes) {
    if (!oneTimes) return window.SceneImage();
    const QImage& picture = window.Display().Picture();
    // Held to at least 1, since both are divisors below.
    const int scaleX = std::max(displayScaleX, 1), scaleY = std::max(displayScaleY, 1);
    // Whole scales: every scaleX x scaleY block is one Spectrum pixel.
    const QImage single = picture.scaled(picture.width() / scaleX, picture.height() / scaleY,
                                         Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // In this mode the picture already carries its border, so none is drawn round it.
    if (displayLayoutExact) return single;
    // 280 x 220 in all. Drawn at (12, 16), a 256 x 192 picture leaves 12 pixels at the left, the
    // right and the bottom, and 16 at the top.
    QImage image(256 + 24, 192 + 28, QImage::Format_RGB32);
    image.fill(ColourFromValue(window.BackgroundColour()));
    QPainter painter(&image);
    painter.drawImage(12, 16, single);
    return image;
}

std::vector<uint8_t> ScreenMemory() {
    // The bank comes from the paging state, so a program that shows its other screen has that one
    // saved.
    const uint8_t* screen = memory.banks[paging.screenBank];
    return std::vector<uint8_t>(screen, screen + screenMemorySize);
}

bool SaveScreenshot(MainWindow& window, const QString& path, ScreenshotKind kind) {
    std::vector<uint8_t> bytes;
    if (kind == ScreenshotKind::ScreenMemory) {
        bytes = ScreenMemory();
    } else {
        // Encoded into memory first, so a picture that cannot be encoded is found out before the
        // target file is touched.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!ScreenshotImage(window, kind == ScreenshotKind::PngOneTimes).save(&buffer, "PNG")) {
            ReportScreenshotFailure(path, QStringLiteral("the picture could not be encoded"));
            return false;
        }
        bytes.assign(png.begin(), png.end());
    }
    std::string reason;
    if (WriteFileAtomically(path.toStdString(), bytes, reason)) return true;
    ReportScreenshotFailure(path, QString::fromStdString(reason));
    return false;
}

void SaveScreenshotAs(MainWindow& window) {
    FileDialogRequest request;
    request.save = true;
    request.title = QStringLiteral("Save Screenshot");
    request.defaultSuffix = QStringLiteral("png");
    // The order matters: ChosenFilter is compared with 1 below, which is the "as shown" entry.
    request.filters = {QStringLiteral("PNG picture, 1x (*.png)"),
                       QStringLiteral("PNG picture, as shown (*.png)"),
                       QStringLiteral("Screen memory (*.scr)")};
    request.startFolder = LastUsedFolder();
    const QString path = CurrentPrompts().ChooseFile(&window, request);
    if (path.isEmpty()) return;
    // The ending decides the format; the list decides the PNG's size.
    ScreenshotKind kind = CurrentPrompts().ChosenFilter() == 1 ? ScreenshotKind::PngAsShown
                                                               : ScreenshotKind::PngOneTimes;
    // Checked last, so it overrides the list: "a.SCR" saves screen memory even with a PNG entry
    // chosen, and "a.png" saves a PNG even with the screen memory entry chosen.
    if (path.endsWith(QLatin1String(".scr"), Qt::CaseInsensitive))
        kind = ScreenshotKind::ScreenMemory;
    // The folder is remembered only after a save that worked, so a failed one does not change
    // where the next dialog starts.
    if (SaveScreenshot(window, path, kind)) RememberLastFolder(QFileInfo(path).absolutePath());
}

namespace {
// Beside the settings file, in a folder of the program's own.
QString QuickSaveFolder() {
    // Follows SettingsFilePath, so wherever the settings go the quick save goes too.
    return QFileInfo(SettingsFilePath(QString::fromStdString(settingsApplication))).absolutePath() +
           QStringLiteral("/Mirelt");
}
} // namespace

QString QuickSavePath() {
    return QuickSaveFolder() + QStringLiteral("/quick-save.szx");
}

// A Z80 slot is never written any more, but it holds the user's last quick save until the
// first SZX one replaces it as what Quick Load opens.
QString QuickLoadPath() {
    // The SZX path comes first, so it wins when both files exist.
    for (const QString& path :
         {QuickSavePath(), QuickSaveFolder() + QStringLiteral("/quick-save.z80")})
        if (QFileInfo::exists(path)) return path;
    return QString();
}

void QuickSave(MainWindow& window) {
    const QString path = QuickSavePath();
    // mkpath also succeeds when the folder is already there, so this stops only when it cannot be
    // made.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        CurrentPrompts().ShowMessage(&window,
                                     QFileInfo(path).absolutePath() +
                                         QStringLiteral("\nThe settings folder could not be "
                                                        "made; nothing was saved."),
                                     MessageIcon::Exclamation);
        return;
    }
    // A failure says so in a message of its own.
    if (SaveChosenFile(path)) window.Strip().ShowNotice(QStringLiteral("Quick saved"));
    RestartWaveQueue();
}

void QuickLoad(QWidget* parent) {
    const QString path = QuickLoadPath();
    // Checked here so that the user reads about Quick Save and not about a file that could not be
    // opened.
    if (path.isEmpty()) {
        CurrentPrompts().ShowMessage(
            parent, QStringLiteral("There is no quick save yet. Quick Save (F2) makes one."),
            MessageIcon::Exclamation);
        RestartWaveQueue();
        return;
    }
    // The slot is not one of the files the user keeps: it stays off the recent files.
    OpenNamedFile(path, false);
}
