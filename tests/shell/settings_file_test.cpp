// The settings file on disk: whatever a user or a prank left at its path, the program starts,
// says once what is wrong, keeps the session's choices and never writes into what is not a file.
#include "shell_test_support.h"

#include <QDir>

#include <filesystem>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

class SettingsFileTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TemporarySettings> settings;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<QtPlatform> platform;

    QString IniPath() const { return settings->Folder() + QStringLiteral("/Pelk.ini"); }
    std::string Get(const std::string& key) {
        return platform->GetSetting("Pelk", "Mirelt", key, "default");
    }
    void Save(const std::string& key, const std::string& value) {
        platform->SaveSetting("Pelk", "Mirelt", key, value);
    }

  private slots:
    void init() {
        // A FIFO read the ordinary way waits for ever: end the test instead.
        alarm(20);
        settings = std::make_unique<TemporarySettings>();
        prompts = std::make_unique<ScriptedPrompts>();
        platform = std::make_unique<QtPlatform>();
    }
    void cleanup() {
        alarm(0);
        platform.reset();
        prompts.reset();
        settings.reset();
    }

    // A FIFO, a link to a device and a folder: each is left as it is, the program runs on the
    // defaults and keeps what is chosen for the session, and the user is told once.
    void WhatIsNotARegularFileIsNeitherReadNorWritten() {
        const struct {
            const char* what;
            std::function<void(const QString&)> make;
            const char* reason;
        } cases[] = {
            {"FIFO", [](const QString& path) { mkfifo(path.toLocal8Bit().constData(), 0644); },
             "it is a pipe (FIFO), not a file"},
            // A device of the test's own (as /dev/null), so that a fault replaces no real one;
            // a user who may not make one cannot replace /dev/null either.
            {"link to a device",
             [](const QString& path) {
                 const std::string device = QFileInfo(path).path().toStdString() + "/device";
                 const bool made = mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
                 std::filesystem::create_symlink(made ? device : "/dev/null", path.toStdString());
             },
             "it is a device, not a file"},
            {"folder", [](const QString& path) { QDir().mkpath(path); },
             "it is a folder, not a file"},
        };
        for (const auto& c : cases) {
            cleanup();
            init();
            c.make(IniPath());
            const auto before = std::filesystem::symlink_status(IniPath().toStdString()).type();
            QCOMPARE(Get("InterruptDelay"), std::string("default"));
            Save("InterruptDelay", "40");
            Save("Volume", "60");
            QCOMPARE(Get("InterruptDelay"), std::string("40"));
            QCOMPARE(Get("Volume"), std::string("60"));
            QCOMPARE(Get("Muted"), std::string("default"));
            QCOMPARE(std::filesystem::symlink_status(IniPath().toStdString()).type(), before);
            QVERIFY(std::filesystem::status(IniPath().toStdString()).type() !=
                    std::filesystem::file_type::regular);
            QVERIFY2(prompts->messages.size() == 1, c.what);
            const QString text = prompts->messages[0].text;
            QVERIFY2(text.contains(IniPath()) && text.contains(QString(c.reason)) &&
                         text.contains(QStringLiteral("default settings")),
                     qPrintable(text));
            QCOMPARE(prompts->messages[0].icon, MessageIcon::Exclamation);
        }
    }

    // A dotfiles folder: the link stays a link and the file it leads to holds the values.
    void ALinkToARegularFileKeepsWorking() {
        QTemporaryDir dotfiles;
        const QString target = dotfiles.filePath(QStringLiteral("mirelt.ini"));
        Write(target, QByteArray("[Mirelt]\nVolume=40\n"));
        std::filesystem::create_symlink(target.toStdString(), IniPath().toStdString());
        QCOMPARE(Get("Volume"), std::string("40"));
        Save("Muted", "1");
        QVERIFY(std::filesystem::is_symlink(IniPath().toStdString()));
        QVERIFY(ReadAll(target).contains("Muted=1"));
        QVERIFY(prompts->messages.empty());
    }

    // A file that cannot be written: the changes hold for the session, and the user hears so
    // once, not at every change.
    void AnUnwritableFileIsToldOnceAndTheChangesHoldForTheRun() {
        const QString blocked = settings->Folder() + QStringLiteral("/plain-file");
        Write(blocked, QByteArray("x"));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           blocked + QStringLiteral("/config"));
        Save("InterruptDelay", "10");
        Save("Volume", "20");
        QCOMPARE(Get("InterruptDelay"), std::string("10"));
        QCOMPARE(Get("Volume"), std::string("20"));
        QCOMPARE(prompts->messages.size(), size_t(1));
        QVERIFY2(prompts->messages[0].text.contains(QStringLiteral("could not be saved")) &&
                     prompts->messages[0].text.contains(blocked),
                 qPrintable(prompts->messages[0].text));
    }
};

QTEST_MAIN(SettingsFileTest)
#include "settings_file_test.moc"
