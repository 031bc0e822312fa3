#pragma once
// Screenshots and the quick-save slot: the File menu's additions beside Open and Save As.
#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

class MainWindow;
class QWidget;

enum class ScreenshotKind { PngOneTimes, PngAsShown, ScreenMemory };

// The picture with its border: at 1x (the 256 x 192 picture on its 12/16 px border, or the
// exact mode's frame, which holds its border) or as the window shows it now.
QImage ScreenshotImage(MainWindow& window, bool oneTimes);
// The 6912 bytes of the screen the machine shows: bitmap and attributes.
std::vector<uint8_t> ScreenMemory();
// Written through the atomic writer; a failure is reported and leaves any old file as it was.
bool SaveScreenshot(MainWindow& window, const QString& path, ScreenshotKind kind);
// File > Save Screenshot...: the dialog, then SaveScreenshot by the type chosen.
void SaveScreenshotAs(MainWindow& window);

// The one quick-save slot: an SZX snapshot in the program's settings folder.
QString QuickSavePath();
// What Quick Load opens: the slot, or else the Z80 slot that earlier versions kept beside it;
// empty when there is neither.
QString QuickLoadPath();
// A save made is confirmed in the status strip for a moment.
void QuickSave(MainWindow& window);
// With no slot saved yet, says so and leaves the machine as it is.
void QuickLoad(QWidget* parent);
