#pragma once
// The questions the shell puts to the user: the file dialogs and the message boxes.
// The program answers them with real Qt dialogs; tests install their own answers.
#include "platform/platform.h"

#include <QString>
#include <QStringList>

class QWidget;

struct FileDialogRequest {
    bool save = false;
    QString title;
    QString defaultSuffix; // without the dot
    QStringList filters;   // Qt's "Description (*.a *.b)" form; the first is preselected
    QString startFolder;   // where the dialog opens; empty for the home folder
};

class UserPrompts {
  public:
    virtual ~UserPrompts() = default;
    // The chosen path, or an empty string when the user cancelled.
    virtual QString ChooseFile(QWidget* parent, const FileDialogRequest& request) = 0;
    // The index in the request's filters of the type chosen with the last file.
    virtual int ChosenFilter() const { return 0; }
    virtual void ShowMessage(QWidget* parent, const QString& text, MessageIcon icon) = 0;
    // A question answered by one of the buttons given, the first the default; returns the
    // index of the one chosen. Escape or the close box chooses the last.
    virtual int Ask(QWidget* parent, const QString& text, const QStringList& answers) = 0;
};

// The prompts in use: the Qt dialogs unless a test installed others.
UserPrompts& CurrentPrompts();
void InstallPrompts(UserPrompts* prompts);

// "Desc|pattern;pattern|..." filter pairs in Qt's form; "*.*" becomes "*".
QStringList TranslateFileFilter(const QString& pairs);
