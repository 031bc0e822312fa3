// Each model through the real program, run from a program folder of its own: with its ROM
// images it boots them (each ROM 0 here paints the border a colour of its own); without them one
// message names the missing files and the folder, and the 48K runs on the free ROM. General
// Settings asks to reset into a new model, and Later keeps the running one. Screenshots are kept
// in the build folder under e2e-shots.
#include "real_program.h"
#include "support/free_rom.h"

#include <QColor>

#include <sstream>

namespace {

using namespace e2e;

// A ROM 0 that paints the border in `colour` and stops: di; ld a,colour; out (0xFE),a; jr $.
std::vector<uint8_t> BorderROM(uint8_t colour) {
    std::vector<uint8_t> rom(16384, 0);
    const uint8_t code[] = {0xF3, 0x3E, colour, 0xD3, 0xFE, 0x18, 0xFE};
    std::copy(std::begin(code), std::end(code), rom.begin());
    return rom;
}

struct ModelROMs {
    int model;
    std::vector<std::string> files; // ROM 0 first
    QColor border;                  // what its ROM 0 paints
};
const ModelROMs models[] = {
    {1, {"zx128_0.rom", "zx128_1.rom"}, QColor(192, 0, 0)},
    {2, {"plus2_0.rom", "plus2_1.rom"}, QColor(192, 0, 192)},
    {3, {"plus2a_0.rom", "plus2a_1.rom", "plus2a_2.rom", "plus2a_3.rom"}, QColor(0, 192, 0)},
    {4, {"plus3_0.rom", "plus3_1.rom", "plus3_2.rom", "plus3_3.rom"}, QColor(0, 192, 192)},
};
const QColor white(192, 192, 192);

class ModelsWindowTest : public RealProgramTest {
  protected:
    void SetUp() override {
        SKIP_OR_FAIL_WITHOUT_FREE_ROM();
        firstDisplay = 210;
        RealProgramTest::SetUp();
        programFolder = configFolder.filePath("program").toStdString();
        std::filesystem::create_directories(programFolder);
        std::filesystem::copy_file(std::string(MIRELT_BINARY_DIR) + "/bin/mirelt",
                                   programFolder + "/mirelt");
        std::filesystem::copy_file(freeROM, programFolder + "/spectrum.rom");
    }

    void WriteROMs(const ModelROMs& roms) {
        for (size_t i = 0; i < roms.files.size(); ++i) {
            const std::vector<uint8_t> image =
                i == 0 ? BorderROM(uint8_t(roms.model + 1)) : std::vector<uint8_t>(16384, 0);
            std::ofstream(programFolder + "/" + roms.files[i], std::ios::binary)
                .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        }
    }
    void RemoveROMs(const ModelROMs& roms) {
        for (const std::string& file : roms.files)
            std::filesystem::remove(programFolder + "/" + file);
    }

    void Start(int model) {
        StoreSettings("EmulatedModel=" + std::to_string(model) + "\n");
        StartProgram({programFolder + "/mirelt"});
    }
    void Finish() {
        Stop(mirelt);
        mirelt = -1;
    }

    // The program's windows named "Mirelt": the main window first, then any message box.
    std::vector<std::string> MireltWindows() {
        std::istringstream ids(Output("xwininfo -root -tree | awk '/ \"Mirelt\": \\(\"mirelt\" "
                                      "\"Mirelt\"\\)/ {print $1}' | sort"));
        std::vector<std::string> found;
        for (std::string id; ids >> id;)
            found.push_back(id);
        return found;
    }
    // The message box or question the program shows, once it shows one.
    std::string WaitForBox() {
        std::string box;
        WaitUntil(
            [&] {
                const std::vector<std::string> windows = MireltWindows();
                if (windows.size() == 2) box = windows[1];
                return !box.empty();
            },
            20s);
        return box;
    }
    void Press(const std::string& id, const std::string& keys) {
        system(("xdotool windowfocus " + id + " key --delay 150 " + keys).c_str());
    }

    // The border on the left of the main window, half way down.
    QColor Border(const std::string& name) {
        const QImage shot = Screenshot(name);
        return shot.isNull() ? QColor() : QColor(shot.pixel(4, shot.height() / 2));
    }
    bool WaitForBorder(const QColor& colour, const std::string& name) {
        return WaitUntil([&] { return Border(name) == colour; }, 20s);
    }
    // The free 48K ROM's start-up screen: white paper, its copyright line in black ink at the
    // bottom of the 1x picture (12 pixels in, above 12 of border and the 25 of the strip).
    bool WaitForFreeROMScreen(const std::string& name) {
        return WaitUntil(
            [&] {
                const QImage shot = Screenshot(name);
                const int top = shot.height() - 25 - 12 - 192;
                if (shot.isNull() || top < 0 || QColor(shot.pixel(4, top)) != white) return false;
                int ink = 0;
                for (int y = top + 184; y < top + 192; ++y)
                    for (int x = 12; x < 12 + 256; ++x)
                        ink += QColor(shot.pixel(x, y)) == QColor(0, 0, 0);
                return QColor(shot.pixel(12 + 128, top + 96)) == white && ink > 50;
            },
            20s);
    }

    std::string programFolder;
};

TEST_F(ModelsWindowTest, EachModelBootsItsOwnROMs) {
    for (const ModelROMs& roms : models) {
        SCOPED_TRACE(roms.model);
        WriteROMs(roms);
        Start(roms.model);
        EXPECT_TRUE(WaitForBorder(roms.border, "model-" + std::to_string(roms.model)));
        EXPECT_EQ(MireltWindows().size(), 1u) << "no message";
        Finish();
        RemoveROMs(roms);
    }
}

// One message, then the 48K's free ROM at its start-up screen: white paper and border.
TEST_F(ModelsWindowTest, WithoutItsROMsAModelSaysSoOnceAndThe48KRuns) {
    for (const ModelROMs& roms : models) {
        SCOPED_TRACE(roms.model);
        Start(roms.model);
        const std::string box = WaitForBox();
        ASSERT_FALSE(box.empty()) << "no message about the missing files";
        Screenshot("missing-roms-" + std::to_string(roms.model), box);
        Press(box, "Return");
        EXPECT_TRUE(WaitForFreeROMScreen("stand-in-" + std::to_string(roms.model)));
        std::this_thread::sleep_for(1s);
        EXPECT_EQ(MireltWindows().size(), 1u) << "a second message";
        Finish();
    }
}

TEST_F(ModelsWindowTest, GeneralSettingsAsksToResetIntoTheNewModel) {
    WriteROMs(models[2]); // the +2A
    WriteROMs(models[3]); // the +3
    Start(0);
    ASSERT_TRUE(WaitForFreeROMScreen("settings-48k"));
    // Options > General Settings, the model list, and OK.
    auto chooseModel = [&](const std::string& keys) {
        Press(window, "alt+o g");
        const std::string dialog = WaitForWindow("General Settings");
        ASSERT_FALSE(dialog.empty());
        Press(dialog, "alt+m " + keys + " Return");
    };
    chooseModel("End"); // the +3, last in the list
    std::string question = WaitForBox();
    ASSERT_FALSE(question.empty()) << "no question after OK";
    Screenshot("reset-question", question);
    Press(question, "Return"); // Reset now
    EXPECT_TRUE(WaitForBorder(models[3].border, "settings-reset-now"));

    chooseModel("Up"); // the +2A
    question = WaitForBox();
    ASSERT_FALSE(question.empty());
    Press(question, "Escape"); // Later
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(Border("settings-later"), models[3].border) << "the +3 runs on";
    Press(window, "alt+f r"); // File > Reset Spectrum
    EXPECT_TRUE(WaitForBorder(models[2].border, "settings-reset-later"));
}

} // namespace
