#pragma once
// The real program in its own X server, for the end-to-end tests: starting it with stored
// settings and arguments, finding its windows, typing into it and taking screenshots (kept in
// the build folder under e2e-shots).
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;

inline pid_t Spawn(const std::vector<std::string>& command, const std::string& log) {
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        FILE* out = std::fopen(log.c_str(), "w");
        if (out) {
            dup2(fileno(out), 1);
            dup2(fileno(out), 2);
        }
        std::vector<char*> args;
        for (const std::string& part : command)
            args.push_back(const_cast<char*>(part.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

inline void Stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(100ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Polls `done` until it holds or `limit` has passed. A loaded machine may take seconds to start
// the program or to draw, so limits are generous: a wait that succeeds ends at once.
template <class Done> bool WaitUntil(Done done, std::chrono::milliseconds limit) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::this_thread::sleep_for(100ms);
        if (done()) return true;
        if (std::chrono::steady_clock::now() > giveUp) return false;
    }
}

inline std::string Output(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        pclose(pipe);
    }
    return text;
}

// The id of the first window whose name matches the pattern (an awk regular expression)
// and whose class is Mirelt's, or an empty string.
inline std::string FindWindow(const std::string& namePattern) {
    std::string id = Output("xwininfo -root -tree | awk '/ \"" + namePattern +
                            "\": \\(\"mirelt\" \"Mirelt\"\\)/ {print $1}' | sort | head -n 1");
    while (!id.empty() && std::isspace(uint8_t(id.back())))
        id.pop_back();
    return id;
}

class RealProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(configFolder.isValid());
        // Another test may take the same free number at the same moment: then our server
        // ends at once and the next number is tried.
        for (int number = firstDisplay; number < firstDisplay + 40 && xvfb < 0; ++number) {
            if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
                std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
                continue;
            display = ":" + std::to_string(number);
            xvfb = Spawn({"Xvfb", display, "-screen", "0", screenSize, "-nolisten", "tcp"},
                         configFolder.filePath("xvfb.log").toStdString());
            setenv("DISPLAY", display.c_str(), 1);
            bool ended = false;
            for (int i = 0; i < 100 && !ended && system("xdpyinfo >/dev/null 2>&1") != 0; ++i) {
                std::this_thread::sleep_for(100ms);
                ended = waitpid(xvfb, nullptr, WNOHANG) == xvfb;
            }
            // Answering is not enough: the server answering may be someone else's.
            std::this_thread::sleep_for(200ms);
            if (ended || waitpid(xvfb, nullptr, WNOHANG) == xvfb) xvfb = -1;
        }
        ASSERT_GT(xvfb, 0) << "Xvfb did not start";
        ASSERT_EQ(system("xdpyinfo >/dev/null 2>&1"), 0) << "Xvfb did not start";
    }

    void TearDown() override {
        Stop(mirelt);
        Stop(xvfb);
        unsetenv("DISPLAY");
    }

    // Writes the settings the program will find: sound off and the given lines.
    void StoreSettings(const std::string& lines) {
        QDir().mkpath(configFolder.filePath("config"));
        std::ofstream ini(configFolder.filePath("config/Pelk.ini").toStdString());
        ini << "[Mirelt]\nSoundEnabled=0\n" << lines;
    }

    // Starts the program (build/bin/mirelt unless a command is given) and waits for its main
    // window, whose caption starts with "Mirelt".
    void StartProgram(std::vector<std::string> command = {}) {
        if (!std::filesystem::exists(configFolder.filePath("config/Pelk.ini").toStdString()))
            StoreSettings("");
        setenv("XDG_CONFIG_HOME", configFolder.filePath("config").toStdString().c_str(), 1);
        if (command.empty()) command = {std::string(MIRELT_BINARY_DIR) + "/bin/mirelt"};
        mirelt = Spawn(command, configFolder.filePath("mirelt.log").toStdString());
        window = WaitForWindow("Mirelt[^\"]*");
        ASSERT_FALSE(window.empty()) << "no Mirelt window appeared";
    }

    std::string WaitForWindow(const std::string& namePattern) {
        std::string id;
        WaitUntil([&] { return !(id = FindWindow(namePattern)).empty(); }, 20s);
        return id;
    }

    // Starts build/bin/mirelt with sound off and the given display size stored.
    void StartMirelt(int width, int height) {
        StoreSettings("DisplayWidth=" + std::to_string(width) +
                      "\nDisplayHeight=" + std::to_string(height) + "\n");
        StartProgram();
    }

    QImage Screenshot(const std::string& name, const std::string& of = {}) {
        const std::string path = std::string(MIRELT_BINARY_DIR) + "/e2e-shots/" + name + ".png";
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // A window that went away must fail the test, not hang the suite.
        EXPECT_EQ(
            system(
                ("timeout 30 import -window " + (of.empty() ? window : of) + " " + path).c_str()),
            0);
        return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    }

    // Holds each key for a tenth of a second, long enough for several keyboard scans.
    void Type(const std::vector<std::string>& keys) {
        system(("xdotool mousemove --window " + window + " 100 100 windowfocus " + window).c_str());
        for (const std::string& key : keys) {
            system(("xdotool keydown " + key).c_str());
            std::this_thread::sleep_for(100ms);
            system(("xdotool keyup " + key).c_str());
            std::this_thread::sleep_for(100ms);
        }
    }

    std::string screenSize = "1280x1024x24";
    // Where the search for a free X display starts; each group of tests has its own range.
    int firstDisplay = 120;
    QTemporaryDir configFolder;
    std::string display, window;
    pid_t xvfb = -1, mirelt = -1;
};

} // namespace e2e
