#pragma once
// What the Qt tests share: the Qt platform with a recorded wave device, scripted answers for
// the file dialogs and message boxes, and a settings store in a temporary folder.
#include "machine/display.h"
#include "shell/main_window.h"
#include "shell/qt_platform.h"
#include "shell/user_prompts.h"
#include "sound/wave_output.h"
#include "spectrum/models.h"

#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <deque>
#include <memory>
#include <vector>

class RecordedWavePlatform : public QtPlatform {
  public:
    bool OpenWaveDevice(std::string& errorText) override {
        ++waveOpens;
        if (waveOpenFails) errorText = "No audio device";
        return !waveOpenFails;
    }
    void WriteWaveBuffer(const uint8_t*, int length) override { waveWrites.push_back(length); }
    void ResetWaveDevice() override {
        ++waveResets;
        waveWrites.clear();
    }
    void CloseWaveDevice() override { ++waveCloses; }
    void BeginTimerPeriod() override { ++timerPeriodDepth; }
    void EndTimerPeriod() override { --timerPeriodDepth; }
    // Where the ROM images are looked for: the test program's folder unless set.
    std::string ProgramFolder() override {
        return programFolder.empty() ? QtPlatform::ProgramFolder() : programFolder;
    }

    std::string programFolder;

    bool waveOpenFails = false;
    int waveOpens = 0, waveResets = 0, waveCloses = 0, timerPeriodDepth = 0;
    std::vector<int> waveWrites; // lengths written since the last reset
};

class ScriptedPrompts : public UserPrompts {
  public:
    ScriptedPrompts() { InstallPrompts(this); }
    ~ScriptedPrompts() override {
        if (&CurrentPrompts() == this) InstallPrompts(nullptr);
    }

    QString ChooseFile(QWidget*, const FileDialogRequest& request) override {
        requests.push_back(request);
        if (answers.empty()) return QString();
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void ShowMessage(QWidget*, const QString& text, MessageIcon icon) override {
        messages.push_back({text, icon});
    }
    int ChosenFilter() const override { return chosenFilter; }
    int Ask(QWidget*, const QString& text, const QStringList& offered) override {
        questions.push_back({text, offered});
        if (choices.empty()) return int(offered.size()) - 1;
        const int choice = choices.front();
        choices.pop_front();
        return choice;
    }

    struct Message {
        QString text;
        MessageIcon icon;
    };
    std::deque<QString> answers; // an empty answer is a cancel
    std::vector<FileDialogRequest> requests;
    std::vector<Message> messages;
    int chosenFilter = 0; // the type the answers are chosen with
    struct Question {
        QString text;
        QStringList answers;
    };
    std::deque<int> choices; // the index of each question's answer; none left is the last
    std::vector<Question> questions;
};

// Points the per-user settings at an empty temporary folder for as long as it lives.
class TemporarySettings {
  public:
    TemporarySettings() {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    }
    QString Value(const QString& key) const { return Store().value(key).toString(); }
    QStringList Keys() const { return Store().childKeys(); }
    void Set(const QString& key, const QString& value) const {
        QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Pelk"));
        store.setValue(QStringLiteral("Mirelt/") + key, value);
    }
    QString Folder() const { return folder.path(); }

  private:
    struct Group : QSettings {
        Group() : QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Pelk")) {
            beginGroup(QStringLiteral("Mirelt"));
        }
    };
    static Group Store() { return {}; }
    QTemporaryDir folder;
};

// A 48K SNA snapshot whose HL is hl and whose program counter, on the stack at 0x8000, is pc.
inline QByteArray Sna48(uint16_t hl, uint16_t pc, uint8_t border) {
    QByteArray file(49179, '\0');
    file[9] = char(hl & 0xFF);
    file[10] = char(hl >> 8);
    file[23] = 0x00; // SP = 0x8000
    file[24] = char(0x80);
    file[25] = 1;
    file[26] = char(border);
    const int stack = 27 + (0x8000 - 0x4000);
    file[stack] = char(pc & 0xFF);
    file[stack + 1] = char(pc >> 8);
    return file;
}

inline QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The main window over fresh temporary settings, scripted prompts and the recorded platform,
// with sound closed and the 48K selected, as each window test case starts.
inline void BuildTestWindow(std::unique_ptr<TemporarySettings>& settings,
                            std::unique_ptr<ScriptedPrompts>& prompts,
                            std::unique_ptr<RecordedWavePlatform>& platform,
                            std::unique_ptr<MainWindow>& window) {
    settings = std::make_unique<TemporarySettings>();
    prompts = std::make_unique<ScriptedPrompts>();
    platform = std::make_unique<RecordedWavePlatform>();
    currentPlatform = platform.get();
    BuildColourTables();
    window = std::make_unique<MainWindow>();
    platform->AttachWindow(window.get());
    soundOpen = false;
    SelectModel(Model(0));
}
