// Open, Save As and Reset: the dialogs they ask, the loader or writer the name chooses, and
// the wave queue they rebuild.
#include "shell_test_support.h"
#include "spectrum/reset.h"

#include "machine/display.h"
#include "machine/keyboard.h"
#include "machine/memory.h"
#include "processor/registers.h"
#include "shell/file_commands.h"
#include "shell/main_window.h"
#include "sound/wave_output.h"
#include "spectrum/auto_load.h"
#include "spectrum/frame.h"
#include "spectrum/models.h"
#include "tape/tape_deck.h"

#include <QtTest>

#include <memory>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

class FileCommandsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TemporarySettings> settings;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<RecordedWavePlatform> platform;

    QString PathOf(const QString& name) const { return settings->Folder() + "/" + name; }

  private slots:
    void init() { BuildTestWindow(settings, prompts, platform, window); }
    void cleanup() {
        if (soundOpen) CloseWaveOutput();
        window.reset();
    }

    void OpenAsksWithItsTitleFilterAndExtension() {
        window->FileMenuClick(1);
        QCOMPARE(prompts->requests.size(), size_t(1));
        const FileDialogRequest& request = prompts->requests[0];
        QVERIFY(!request.save);
        QCOMPARE(request.title, QString("Open Snapshot or ROM image"));
        QCOMPARE(request.defaultSuffix, QString("sna"));
        QCOMPARE(request.filters,
                 (QStringList{
                     "All Spectrum Files (*.sna *.z80 *.szx *.rom *.tap *.tzx *.pzx *.wav *.rzx)",
                     "SNA snapshots (*.sna)", "Z80 snapshots (*.z80)", "SZX snapshots (*.szx)",
                     "ROM images (*.rom)", "Tape files (*.tap *.tzx *.pzx)",
                     "Tape recordings (*.wav)", "Input recordings (*.rzx)", "All Files (*)"}));
        window->FileMenuClick(2);
        const FileDialogRequest& save = prompts->requests[1];
        QVERIFY(save.save);
        QCOMPARE(save.title, QString("Save As"));
        QCOMPARE(save.defaultSuffix, QString("z80"));
        QCOMPARE(save.filters, (QStringList{"Z80 snapshot (*.z80)", "SNA snapshot (*.sna)",
                                            "SZX snapshot (*.szx)", "ROM images (*.rom)"}));
    }

    // Upper or lower case, and any ending but .z80 and .rom, goes to the SNA loader.
    void OpenDispatchesSnaByTheEnding() {
        for (const QString name : {"GAME.SNA", "game.sna", "snapshot.bin"}) {
            Write(PathOf(name), Sna48(0x5A5A, 0x1234, 2));
            cpu.hl = 0;
            prompts->answers.push_back(PathOf(name));
            window->FileMenuClick(1);
            QCOMPARE(cpu.hl, uint16_t(0x5A5A));
            QCOMPARE(cpu.pc, uint16_t(0x1234));
            QCOMPARE(window->windowTitle(), "Mirelt - " + name);
            QCOMPARE(window->BackgroundColour(), 0x0000C0u); // border 2, red
        }
    }

    // A tape goes into the deck; auto-load, or a machine still at its start-up screen, resets
    // the machine and starts loading.
    void OpenInsertsATapeAndAutoLoadLoadsIt() {
        const QByteArray tap("\x03\x00\xFF\x01\xFE", 5); // one block: flag, byte, parity
        Write(PathOf("game.TAP"), tap);
        tape.autoLoad = false;
        ResetMachine();
        ApplyKeyEvent(true, 'Q', 0); // the user has typed: the machine is no longer as reset
        ApplyKeyEvent(false, 'Q', 0);
        cpu.pc = 0x1234;
        prompts->answers = {PathOf("game.TAP")};
        window->FileMenuClick(1);
        QVERIFY(tape.inserted);
        QCOMPARE(cpu.pc, uint16_t(0x1234));
        QVERIFY(!TapeAutoLoading());
        QVERIFY(window->StatusText().endsWith(QString("Tape: block 1 of 1, stopped")));
        EjectTape();

        Write(PathOf("program.sna"), Sna48(0x5A5A, 0x1234, 2));
        ResetMachine();
        prompts->answers = {PathOf("program.sna"), PathOf("game.TAP")};
        window->FileMenuClick(1);
        window->FileMenuClick(1);
        QCOMPARE(cpu.pc, uint16_t(0x1234)); // a loaded program is kept too
        QVERIFY(!TapeAutoLoading());
        EjectTape();

        ResetMachine();
        cpu.pc = 0x1234;
        prompts->answers = {PathOf("game.TAP")};
        window->FileMenuClick(1);
        QCOMPARE(cpu.pc, uint16_t(0));
        QVERIFY(TapeAutoLoading());
        EjectTape();

        tape.autoLoad = true;
        ApplyKeyEvent(true, 'Q', 0);
        ApplyKeyEvent(false, 'Q', 0);
        prompts->answers = {PathOf("game.TAP")};
        window->FileMenuClick(1);
        QCOMPARE(cpu.pc, uint16_t(0));
        QVERIFY(TapeAutoLoading());
        EjectTape();
    }

    void SaveAsDispatchesByTheEnding() {
        cpu.pc = 0x4321;
        cpu.hl = 0x1111;
        // .tap is no writer's own ending: it gets a Z80 snapshot.
        prompts->answers = {PathOf("out.tap"), PathOf("out.SNA"), PathOf("out.Szx"),
                            PathOf("paged.rom")};
        for (int i = 0; i < 4; ++i)
            window->FileMenuClick(2);
        const QByteArray z80 = ReadAll(PathOf("out.tap"));
        QVERIFY(z80.size() > 32);
        QCOMPARE(int(uint8_t(z80[6])) | int(uint8_t(z80[7])) << 8, 0); // version 2 marker
        QCOMPARE(int(uint8_t(z80[30])), 23);
        QCOMPARE(int(uint8_t(z80[32])) | int(uint8_t(z80[33])) << 8, 0x4321);
        QCOMPARE(ReadAll(PathOf("out.SNA")).size(), 49179);
        QCOMPARE(ReadAll(PathOf("out.Szx")).left(4), QByteArray("ZXST"));
        QCOMPARE(
            ReadAll(PathOf("paged.rom")),
            QByteArray(reinterpret_cast<const char*>(memory.banks[paging.slotBank[0]]), 16384));

        // And the Z80 snapshot opens again through the Z80 loader.
        cpu.hl = 0;
        Write(PathOf("again.Z80"), z80);
        prompts->answers = {PathOf("again.Z80")};
        window->FileMenuClick(1);
        QCOMPARE(cpu.pc, uint16_t(0x4321));
        QCOMPARE(cpu.hl, uint16_t(0x1111));

        // And the SZX one through the SZX loader, by its ending in any case.
        cpu.pc = cpu.hl = 0;
        Write(PathOf("again.SZX"), ReadAll(PathOf("out.Szx")));
        prompts->answers = {PathOf("again.SZX")};
        window->FileMenuClick(1);
        QCOMPARE(cpu.pc, uint16_t(0x4321));
        QCOMPARE(cpu.hl, uint16_t(0x1111));
        QCOMPARE(window->windowTitle(), QString("Mirelt - again.SZX"));
    }

    // A ROM image opened on the 128 resets into the 48K model running that ROM; the stored
    // model is untouched, so the next reset brings the 128 back.
    void OpenRomWhileThe128IsSelected() {
        settings->Set("EmulatedModel", "1");
        platform->programFolder = settings->Folder().toStdString();
        for (const char* name : {"zx128_0.rom", "zx128_1.rom"})
            Write(PathOf(name), QByteArray(16384, '\x76'));
        SelectModel(Model(1));
        prompts->messages.clear();
        QByteArray rom(16384, '\0');
        for (int i = 0; i < rom.size(); ++i)
            rom[i] = char(i * 7);
        Write(PathOf("custom.rom"), rom);
        cpu.pc = 0x2222;
        prompts->answers.push_back(PathOf("custom.rom"));
        window->FileMenuClick(1);
        QCOMPARE(hardware.model, Model(0));
        QCOMPARE(cpu.pc, uint16_t(0));
        QCOMPARE(window->StatusText(), QString("ZX Spectrum 48K"));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(memory.banks[8]), 16384), rom);
        QCOMPARE(settings->Value("EmulatedModel"), QString("1"));
        window->FileMenuClick(4);
        QCOMPARE(hardware.model, Model(1));
        QCOMPARE(window->StatusText(), QString("ZX Spectrum 128"));
        QVERIFY(prompts->messages.empty());
    }

    // A ROM file that is no image is refused before the reset: the program runs on untouched.
    void RefusedRomLeavesTheRunningMachineAsItWas() {
        alarm(20); // a FIFO opened the ordinary way would wait for ever
        Write(PathOf("empty.rom"), {});
        Write(PathOf("short.rom"), QByteArray(16383, 'x'));
        Write(PathOf("long.rom"), QByteArray(65537, 'x'));
        QVERIFY(QDir().mkdir(PathOf("folder.rom")));
        QCOMPARE(mkfifo(PathOf("pipe.rom").toLocal8Bit().constData(), 0600), 0);
        QVERIFY(QFile::link("/dev/zero", PathOf("zero.rom")));
        SelectModel(Model(1));
        const QString caption = QStringLiteral("Mirelt - running.z80");
        window->setWindowTitle(caption);
        for (const char* name :
             {"empty.rom", "short.rom", "long.rom", "folder.rom", "pipe.rom", "zero.rom"}) {
            cpu.pc = 0x8123;
            cpu.sp = 0x7FF0;
            cpu.a = 0x42;
            memory.banks[8][0] = 0x5A;
            memory.banks[0][100] = 0xA5;
            prompts->messages.clear();
            prompts->answers.push_back(PathOf(name));
            window->FileMenuClick(1);
            QCOMPARE(prompts->messages.size(), size_t(1));
            QVERIFY2(prompts->messages[0].text.contains(PathOf(name)), name);
            QCOMPARE(hardware.model, Model(1));
            QCOMPARE(cpu.pc, uint16_t(0x8123));
            QCOMPARE(cpu.sp, uint16_t(0x7FF0));
            QCOMPARE(cpu.a, uint8_t(0x42));
            QCOMPARE(memory.banks[8][0], uint8_t(0x5A));
            QCOMPARE(memory.banks[0][100], uint8_t(0xA5));
            QCOMPARE(paging.slotBank[3], uint8_t(0));
            QCOMPARE(window->windowTitle(), caption);
            QCOMPARE(window->StatusText(), QString("ZX Spectrum 128"));
        }
        alarm(0);
    }

    void CancelLoadsNothingAndRebuildsTheQueue() {
        soundOpen = OpenWaveOutput();
        QVERIFY(soundOpen);
        cpu.hl = 0x7777;
        platform->waveWrites.assign(20, 441);
        window->FileMenuClick(1); // no answer: cancelled
        QCOMPARE(cpu.hl, uint16_t(0x7777));
        QCOMPARE(platform->waveResets, 2); // before the dialog and before requeueing
        QCOMPARE(platform->waveWrites.size(), size_t(12));
        QCOMPARE(waveBufferIndex, 12);
    }

    // What escapes the loaders is reported, not swallowed: here a tape whose recordings unpack
    // to more memory than the process may take.
    void RunningOutOfMemoryIsReported() {
        // Four Z-RLE recordings of 16M one-sample pulses, 64 MB unpacked from a few kilobytes.
        const QByteArray packed = qCompress(QByteArray(16 << 20, '\x01'), 9).mid(4);
        auto little = [](uint32_t value, int bytes) {
            QByteArray out;
            for (int i = 0; i < bytes; ++i)
                out += char(value >> (8 * i));
            return out;
        };
        // ID, block length, pause, sample rate, Z-RLE, pulses, data.
        const QByteArray block = QByteArray("\x18", 1) + little(uint32_t(10 + packed.size()), 4) +
                                 little(0, 2) + little(3500000, 3) + '\x02' + little(16 << 20, 4) +
                                 packed;
        Write(PathOf("large.tzx"),
              QByteArray("ZXTape!\x1A\x01\x14", 10) + block + block + block + block);
        prompts->messages.clear();

        rlimit unlimited{};
        QVERIFY(getrlimit(RLIMIT_AS, &unlimited) == 0);
        QFile statm("/proc/self/statm"); // the process's size in pages, first
        QVERIFY(statm.open(QIODevice::ReadOnly));
        const long pages = statm.readAll().split(' ').value(0).toLong();
        const rlimit capped{rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (40u << 20),
                            unlimited.rlim_max};
        QVERIFY(setrlimit(RLIMIT_AS, &capped) == 0);
        prompts->answers = {PathOf("large.tzx")};
        window->FileMenuClick(1);
        QVERIFY(setrlimit(RLIMIT_AS, &unlimited) == 0);

        QCOMPARE(prompts->messages.size(), size_t(1));
        QCOMPARE(prompts->messages[0].text,
                 QString("The file could not be opened: there is not enough memory."));
        QCOMPARE(prompts->messages[0].icon, MessageIcon::Exclamation);
        QVERIFY(!tape.inserted);
    }

    void ResetWithSoundOnAndOff() {
        for (bool sound : {true, false}) {
            settings->Set("SoundEnabled", sound ? "1" : "0");
            soundOpen = OpenWaveOutput();
            QCOMPARE(soundOpen, sound);
            platform->waveResets = 0;
            platform->waveWrites.clear();
            cpu.pc = 0x1234;
            cpu.a = 0x55;
            window->FileMenuClick(4);
            QCOMPARE(cpu.pc, uint16_t(0));
            QCOMPARE(cpu.a, uint8_t(0));
            QCOMPARE(platform->waveResets, sound ? 1 : 0);
            QCOMPARE(platform->waveWrites.size(), size_t(sound ? 12 : 0));
            if (soundOpen) CloseWaveOutput();
        }
    }
};

QTEST_MAIN(FileCommandsTest)
#include "file_commands_test.moc"
