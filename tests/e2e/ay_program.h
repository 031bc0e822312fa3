#pragma once
// The real program playing the AY from a 128 snapshot, recorded from a private sound server's
// sink: the snapshot (a 128 halted with interrupts off, its AY registers as given), the program
// in a folder of its own beside 128 ROM images the halted snapshot never runs (so that no
// message about missing ones holds it up), and a recording of it running.
#include "sound_program.h"
#include "support/sound_recording.h"

#include <QProcess>

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace e2e {

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A version 2 snapshot of a 128 (mode 3) halted at 0x8000 with interrupts off, its AY holding
// `registers` (0 to 15), and all eight RAM pages stored whole.
inline std::vector<uint8_t> HaltedAy128Snapshot(const std::array<uint8_t, 16>& registers) {
    std::vector<uint8_t> file(30, 0);
    file[8] = 0x00; // SP 0x8000
    file[9] = 0x80;
    file[12] = 7 << 1; // white border
    std::vector<uint8_t> extra(23, 0);
    extra[0] = 0x00; // PC 0x8000
    extra[1] = 0x80;
    extra[2] = 3; // 128K in a version 2 file
    std::copy(registers.begin(), registers.end(), extra.begin() + 7);
    file.insert(file.end(), {23, 0});
    file.insert(file.end(), extra.begin(), extra.end());
    for (uint8_t page = 3; page <= 10; ++page) {
        std::vector<uint8_t> bank(16384, 0);
        if (page == 5) { // 0x8000: di; halt
            bank[0] = 0xF3;
            bank[1] = 0x76;
        }
        file.insert(file.end(), {0xFF, 0xFF, page});
        file.insert(file.end(), bank.begin(), bank.end());
    }
    return file;
}

class AyProgramTest : public SoundProgramTest {
  protected:
    // The snapshot's AY registers, and the first X display number to try.
    AyProgramTest(const std::array<uint8_t, 16>& registers, int display) : registers(registers) {
        firstDisplay = display;
    }

    void SetUp() override {
        if (!soundServer->failure.empty())
            GTEST_SKIP() << "No private sound server: " << soundServer->failure;
        SoundProgramTest::SetUp();
        programFolder = configFolder.filePath("program").toStdString();
        std::filesystem::create_directories(programFolder);
        std::filesystem::copy_file(std::string(MIRELT_BINARY_DIR) + "/bin/mirelt",
                                   programFolder + "/mirelt");
        for (const char* rom : {"zx128_0.rom", "zx128_1.rom"})
            WriteFile(programFolder + "/" + rom, std::vector<uint8_t>(16384, 0));
        snapshot = configFolder.filePath("ay.z80").toStdString();
        WriteFile(snapshot, HaltedAy128Snapshot(registers));
    }

    // The program run with the settings `settings` (the lines after "[Mirelt]") for `seconds`,
    // recorded from the sink, its channels interleaved. What the server said about the program's
    // stream meanwhile is left in sinkInputs.
    std::vector<int16_t> Record(const std::string& settings, std::chrono::seconds seconds) {
        using namespace std::chrono_literals;
        QDir().mkpath(configFolder.filePath("config"));
        std::ofstream(configFolder.filePath("config/Pelk.ini").toStdString()) << "[Mirelt]\n"
                                                                              << settings;
        setenv("PULSE_SERVER", soundServer->Address().toUtf8().constData(), 1);
        const QString recordingFile = configFolder.filePath("monitor.raw");
        QProcess recorder;
        EXPECT_TRUE(soundServer->StartRecording(recorder, recordingFile)) << "parec did not start";
        std::this_thread::sleep_for(300ms);
        StartProgram({programFolder + "/mirelt", snapshot});
        std::this_thread::sleep_for(seconds);
        sinkInputs = soundServer->SinkInputs();
        Stop(mirelt);
        mirelt = -1;
        recorder.terminate();
        EXPECT_TRUE(recorder.waitForFinished(5000));
        unsetenv("PULSE_SERVER");
        return ReadRecording(recordingFile);
    }

    std::array<uint8_t, 16> registers;
    std::string programFolder, snapshot, sinkInputs;
};

} // namespace e2e
