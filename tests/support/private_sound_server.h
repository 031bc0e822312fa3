#pragma once
// A private PulseAudio server with a 48 000 Hz null sink (mono unless asked for more channels),
// in its own runtime folder, for the tests and benchmarks that play the machine's sound through
// the real Qt audio path and record it from the sink's monitor.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>
#include <string>
#include <thread>

class PrivateSoundServer {
  public:
    std::string failure; // empty once the server answers

    explicit PrivateSoundServer(int channels = 1) : channels(channels) {
        if (!folder.isValid()) {
            failure = "no temporary folder for the sound server";
            return;
        }
        QString program = QStandardPaths::findExecutable("pulseaudio");
        if (program.isEmpty()) {
            failure = "pulseaudio is not installed";
            return;
        }
        for (const char* client : {"pactl", "parec"}) {
            if (QStandardPaths::findExecutable(client).isEmpty()) {
                failure = std::string(client) + " is not installed (pulseaudio-utils)";
                return;
            }
        }
        QDir(folder.path()).mkpath("pulse");
        socket = folder.path() + "/pulse/native";
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", folder.path());
        environment.insert("PULSE_RUNTIME_PATH", folder.path() + "/pulse");
        environment.insert("PULSE_STATE_PATH", folder.path() + "/state");
        environment.insert("HOME", folder.path());
        environment.remove("PULSE_SERVER");
        server.setProcessEnvironment(environment);
        server.setProcessChannelMode(QProcess::MergedChannels);
        // --system=no lets it run as root too; -n loads nothing but the two modules given.
        server.start(program,
                     {"-n", "--daemonize=no", "--system=no", "--disallow-exit",
                      "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=yes",
                      "--log-target=stderr", "-L",
                      "module-null-sink sink_name=mirelt_e2e rate=48000 channels=" +
                          QString::number(channels),
                      "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket});
        if (!server.waitForStarted(5000)) {
            failure = "pulseaudio did not start: " + server.errorString().toStdString();
            return;
        }
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (server.state() != QProcess::Running) break;
            if (QFile::exists(socket) && Ask("pactl", {"info"})) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        failure = "pulseaudio did not come up: " + server.readAll().toStdString();
    }

    ~PrivateSoundServer() {
        if (server.state() == QProcess::NotRunning) return;
        server.terminate();
        if (!server.waitForFinished(3000)) {
            server.kill();
            server.waitForFinished(3000);
        }
    }

    QString Address() const { return "unix:" + socket; }

    // What the server says about the streams playing into it.
    std::string SinkInputs() const {
        QProcess client;
        client.setProcessEnvironment(ClientEnvironment());
        client.start("pactl", {"list", "sink-inputs"});
        client.waitForFinished(3000);
        return client.readAll().toStdString();
    }

    // Starts parec on the sink's monitor, writing raw 16-bit samples to the file, the sink's
    // channels interleaved.
    bool StartRecording(QProcess& recorder, const QString& file) const {
        recorder.setProcessEnvironment(ClientEnvironment());
        recorder.setStandardOutputFile(file);
        recorder.start("parec", {"--raw", "--format=s16le", "--rate=48000",
                                 "--channels=" + QString::number(channels), "--latency-msec=20",
                                 "--device=mirelt_e2e.monitor"});
        return recorder.waitForStarted(5000);
    }

  private:
    QProcessEnvironment ClientEnvironment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PULSE_SERVER", Address());
        return environment;
    }

    bool Ask(const QString& program, const QStringList& arguments) {
        QProcess client;
        client.setProcessEnvironment(ClientEnvironment());
        client.start(program, arguments);
        return client.waitForFinished(3000) && client.exitStatus() == QProcess::NormalExit &&
               client.exitCode() == 0;
    }

    int channels;
    QTemporaryDir folder{QDir::tempPath() + "/mirelt-pulse-XXXXXX"};
    QString socket;
    QProcess server;
};
