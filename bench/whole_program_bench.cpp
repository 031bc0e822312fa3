// The whole program at 100% with sound, measured from outside: build/bin/mirelt in its own X
// server (Xvfb), playing into a private PulseAudio null sink, the 48K at the BASIC prompt. Its
// share of a core over ten seconds (user and system time from /proc) and its resident memory.
#include "bench/bench.h"
#include "tests/support/private_sound_server.h"

#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// User plus system time in clock ticks, from /proc/<pid>/stat (fields 14 and 15).
long CpuTicks(qint64 pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The command name may hold spaces: count the fields after its closing parenthesis.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) utime = std::stol(field);
        if (index == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return utime + stime;
}

double ResidentMegabytes(qint64 pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void Stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

// An X server on the first free display from 150 on.
bool StartXvfb(QProcess& xvfb, std::string& display) {
    for (int number = 150; number < 190; ++number) {
        if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
            std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
            continue;
        display = ":" + std::to_string(number);
        xvfb.start("Xvfb", {QString::fromStdString(display), "-screen", "0", "1280x1024x24",
                            "-nolisten", "tcp"});
        if (!xvfb.waitForStarted(5000)) return false;
        const std::string ask = "DISPLAY=" + display + " xdpyinfo >/dev/null 2>&1";
        for (int i = 0; i < 100 && xvfb.state() == QProcess::Running; ++i) {
            if (system(ask.c_str()) == 0) return true;
            std::this_thread::sleep_for(100ms);
        }
        Stop(xvfb); // another one took the number: try the next
    }
    return false;
}

std::vector<BenchRow> WholeProgramBench() {
    const std::string skipped = "whole program at 100% with sound: skipped";
    PrivateSoundServer server;
    if (!server.failure.empty()) return {{skipped, 0, "", server.failure}};
    QTemporaryDir folder;
    std::filesystem::create_directories(folder.filePath("config").toStdString());
    std::ofstream(folder.filePath("config/Pelk.ini").toStdString())
        << "[Mirelt]\nSoundEnabled=1\nInterruptDelay=20\n";

    QProcess xvfb;
    std::string display;
    if (!StartXvfb(xvfb, display)) return {{skipped, 0, "", "Xvfb did not start"}};

    QProcess mirelt;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(display));
    environment.insert("PULSE_SERVER", server.Address());
    environment.insert("XDG_CONFIG_HOME", folder.filePath("config"));
    mirelt.setProcessEnvironment(environment);
    mirelt.start(MIRELT_BINARY_DIR "/bin/mirelt", {});
    if (!mirelt.waitForStarted(5000)) {
        Stop(xvfb);
        return {{skipped, 0, "", "mirelt did not start"}};
    }
    // Boot, the window shown and the null sink awake; then ten seconds measured.
    std::this_thread::sleep_for(5s);
    const long ticksBefore = CpuTicks(mirelt.processId());
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(10s);
    const long ticks = CpuTicks(mirelt.processId()) - ticksBefore;
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    const double resident = ResidentMegabytes(mirelt.processId());
    const bool playing = server.SinkInputs().find("Sink Input") != std::string::npos;
    const bool running = mirelt.state() == QProcess::Running;
    Stop(mirelt);
    Stop(xvfb);
    if (!running) return {{skipped, 0, "", "mirelt ended early"}};

    const double percent = 100.0 * double(ticks) / double(sysconf(_SC_CLK_TCK)) / seconds.count();
    const std::string what = playing ? "48K at the prompt, sound playing" : "NO SOUND STREAM";
    return {{"whole program at 100% with sound, CPU", percent, "% core", what + "; target < 1.5"},
            {"whole program at 100% with sound, resident", resident, "MB", "target < 40"}};
}

} // namespace

MIRELT_BENCH(whole_program, WholeProgramBench);
