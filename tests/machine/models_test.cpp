/*
 * Checks what choosing a Spectrum model does to the emulated machine, and how ROM images get into
 * it and out to disk. A test typically puts image files, or none, into a temporary program folder,
 * selects, resets, opens or saves, and then looks at the global machine state, the memory banks
 * and what the test platform recorded. ROMs live in the banks from 8 upwards, so image N of a
 * model belongs in bank 8 + N. Messages pile up in the platform, so tests with several phases
 * clear them in between.
 */
#include "machine_state.h"
#include "spectrum/frame.h"
#include "spectrum/reset.h"
#include "support/test_platform.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// GoogleTest builds a new fixture for each test, so the folder member exists before SetUp hands
// its path to the platform, and files written by one test are not seen through another's folder
// object.
class ModelsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetMachineState();
        TestPlatform().programFolder = folder.path;
    }

    // The image must have at least 16384 bytes, because the comparison runs over exactly that many
    // whatever its size. For a longer file, pass the 16 KB expected in the bank.
    bool BankHolds(int bank, const std::vector<uint8_t>& image) {
        return std::equal(image.begin(), image.begin() + 16384, memory.banks[bank]);
    }

    // Checks the icon of each message while collecting its text, so callers compare texts alone.
    // It has to use EXPECT, since the ASSERT macros return without a value and do not compile in a
    // function that returns one. The messages stay in the platform; a test that wants a new count
    // clears them itself.
    std::vector<std::string> MessageTexts() {
        std::vector<std::string> texts;
        for (const auto& message : TestPlatform().messages) {
            EXPECT_EQ(message.icon, MessageIcon::Exclamation);
            texts.push_back(message.text);
        }
        return texts;
    }

    TempFolder folder;
};

// Copies the map into a std::array because == on plain arrays would compare addresses, and
// GoogleTest can print the five banks when they differ. The copy takes its length from
// paging.slotBank, so the array here must grow with it.
std::array<uint8_t, 5> Slots() {
    std::array<uint8_t, 5> slots;
    std::memcpy(slots.data(), paging.slotBank, sizeof paging.slotBank);
    return slots;
}
} // namespace

// Run in a fresh process, so that nothing another test did hides the start values.
TEST(ModelsStartTest, TimingAndMapStartAsThe48KBeforeAnySelection) {
    // The threadsafe style runs the test program again up to the statement below, so the child has
    // its static start values; the fast style would fork this process with whatever earlier tests
    // left. For the same reason this is a plain TEST: the fixture's SetUp would overwrite those
    // values.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A failed EXPECT inside the child would not reach the parent, so the conditions are folded
    // into the exit code. Model 7 is not a known one, and selecting it leaves timing and map
    // alone, which is what makes the start values visible here.
    EXPECT_EXIT(
        {
            SelectModel(Model(7)); // an edited EmulatedModel setting
            bool ok = hardware.model == Model(7) && frameClock.tstatesPerFrame == 69888 &&
                      sampling.tstatesPerSample == 158 && !paging.enabled &&
                      paging.screenBank == 5 && paging.slotBank[0] == 8 &&
                      paging.slotBank[1] == 5 && paging.slotBank[2] == 1 &&
                      paging.slotBank[3] == 2 && paging.slotBank[4] == 8 &&
                      TestPlatform().statusText.empty() && TestPlatform().messages.empty();
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Walks through the models in one machine, so each row must replace what the row before it set up.
TEST_F(ModelsTest, EachModelSetsTimingMapAndName) {
    struct Case {
        int32_t model;
        int32_t frame, sample;
        bool paging;
        std::array<uint8_t, 5> slots;
        const char* name;
    };
    // The 128 comes first because the reset state is already that of the 48K: the second row then
    // has to turn paging off and bring back the 1, 2 layout of the upper slots. Slots 0 and 4 both
    // carry the ROM bank.
    const std::vector<Case> cases = {
        {1, 70908, 160, true, {8, 5, 2, 0, 8}, "ZX Spectrum 128"},
        {0, 69888, 158, false, {8, 5, 1, 2, 8}, "ZX Spectrum 48K"},
        {2, 70908, 160, true, {8, 5, 2, 0, 8}, "ZX Spectrum +2"},
        {3, 70908, 160, true, {8, 5, 2, 0, 8}, "ZX Spectrum +2A"},
        {4, 70908, 160, true, {8, 5, 2, 0, 8}, "ZX Spectrum +3"},
    };
    for (const Case& c : cases) {
        // Neither value is what a selection would set, so the checks below can tell a write from a
        // leftover. 0x3F includes the lock bit 0x20, yet the 128K rows must still end with paging
        // enabled: selection does not derive the flag from the remembered value.
        paging.screenBank = 7;
        paging.last7FFD = 0x3F;
        SelectModel(Model(c.model));
        EXPECT_EQ(hardware.model, Model(c.model));
        EXPECT_EQ(frameClock.tstatesPerFrame, c.frame) << c.name;
        EXPECT_EQ(sampling.tstatesPerSample, c.sample) << c.name;
        EXPECT_EQ(paging.enabled, c.paging) << c.name;
        EXPECT_EQ(Slots(), c.slots) << c.name;
        EXPECT_EQ(paging.screenBank, 5);
        EXPECT_EQ(paging.last7FFD, 0x3F) << "selection leaves the paging value alone";
        EXPECT_EQ(TestPlatform().statusText, c.name);
    }

    // An unknown model changes nothing but the number and the status text.
    SelectModel(Model(7));
    EXPECT_EQ(hardware.model, Model(7));
    // These are the values of the last row, model 4, still in place.
    EXPECT_EQ(frameClock.tstatesPerFrame, 70908);
    EXPECT_EQ(Slots(), (std::array<uint8_t, 5>{8, 5, 2, 0, 8}));
    EXPECT_TRUE(TestPlatform().statusText.empty());
    // A number below the table must be as harmless as one above it; paging stays enabled from
    // model 4.
    SelectModel(Model(-1));
    EXPECT_EQ(hardware.model, Model(-1));
    EXPECT_TRUE(paging.enabled);
}

// Covers the mixed case, in which some files of a set load and others do not, and what stays in
// the banks afterwards.
TEST_F(ModelsTest, ROMFilesLoadInTableOrderAndTheFailedOnesShareOneMessage) {
    folder.Write("plus2a_3.rom", RomImage(3));
    folder.Write("plus2a_1.rom", RomImage(1, 20000)); // longer: only the first 16 KB count
    folder.Write("plus2a_0.rom", RomImage(0));
    // A marker for the bank of plus2a_2.rom, the one file not written: a failed load must leave
    // the old bytes there rather than clear them.
    std::memset(memory.banks[10], 0x55, 16384);
    SelectModel(Model(3));
    EXPECT_TRUE(BankHolds(11, RomImage(3)));
    EXPECT_TRUE(BankHolds(9, RomImage(1)));
    EXPECT_TRUE(BankHolds(8, RomImage(0)));
    EXPECT_EQ(memory.banks[10][0], 0x55);
    EXPECT_EQ(hardware.model, Model(3)) << "a snapshot's model is selected even without its ROMs";
    // The whole text is compared here, including the singular wording for one file. With two
    // failed files the wording changes to "these are", as checked further down.
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{
                  "Mirelt looks for the ROM image of the ZX Spectrum +2A in\n" + folder.path +
                  "\nand this one is missing:\n\nplus2a_2.rom\n\nThe ZX "
                  "Spectrum +2A runs without it and may not work.\n\nPut the "
                  "missing ROM image in that folder under this name to run "
                  "the ZX Spectrum +2A."});

    // Going back to the 48K reloads bank 8 only; bank 9 keeps ROM 1.
    TestPlatform().messages.clear();
    folder.Write("spectrum.rom", RomImage(48));
    SelectModel(Model(0));
    EXPECT_TRUE(BankHolds(8, RomImage(48)));
    EXPECT_TRUE(BankHolds(9, RomImage(1)));
    EXPECT_TRUE(MessageTexts().empty());

    // A file that is there but no image is named with the reason.
    TestPlatform().messages.clear();
    // The second argument is the length in bytes. This file exists but is too short, while
    // zx128_1.rom does not exist, so only the first gets a reason in brackets.
    folder.Write("zx128_0.rom", RomImage(0, 100));
    SelectModel(Model(1));
    // ASSERT, because the next check indexes the first message and an empty vector must stop the
    // test before that.
    ASSERT_EQ(MessageTexts().size(), 1u);
    EXPECT_NE(MessageTexts()[0].find("these are missing or cannot be used:\n\nzx128_0.rom (it is "
                                     "100 bytes long; a ROM image has 16384)\nzx128_1.rom\n\n"),
              std::string::npos)
        << MessageTexts()[0];
    // The 100 bytes were not copied over the start of the bank: it still holds the 48K's ROM from
    // the previous selection.
    EXPECT_TRUE(BankHolds(8, RomImage(48)));
}

// A reset (start-up included) into a model whose ROM images are missing runs the 48K on its
// ROM: one message names every missing file and the folder, and the strip the 48K.
TEST_F(ModelsTest, AResetIntoAModelWithoutItsROMsRunsThe48KAndSaysSoOnce) {
    // The files in present are written before the reset, and those in missing must be the ones the
    // message lists. A partly present set counts as missing its ROMs just as an empty one does.
    const struct {
        int32_t model;
        std::vector<std::string> present, missing;
    } cases[] = {
        {1, {}, {"zx128_0.rom", "zx128_1.rom"}},
        {2, {"plus2_0.rom"}, {"plus2_1.rom"}},
        {3, {}, {"plus2a_0.rom", "plus2a_1.rom", "plus2a_2.rom", "plus2a_3.rom"}},
        {4, {"plus3_0.rom", "plus3_3.rom"}, {"plus3_1.rom", "plus3_2.rom"}},
    };
    folder.Write("spectrum.rom", RomImage(48));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        for (const std::string& name : c.present)
            folder.Write(name, RomImage(1));
        // The reset takes its model from this setting, not from hardware.model, which the previous
        // row left at 0.
        TestPlatform().settings[{"Pelk", "Mirelt", "EmulatedModel"}] = std::to_string(c.model);
        TestPlatform().messages.clear();
        hardware.exact = true; // the exact map of a +2A/+3 must not stay behind either
        ResetMachine();
        // ResetMachineState does not touch this flag, so it has to be put back here or later tests
        // in the same process would inherit it.
        hardware.exact = false;
        EXPECT_EQ(hardware.model, Model(0));
        EXPECT_EQ(frameClock.tstatesPerFrame, 69888);
        EXPECT_FALSE(paging.enabled);
        EXPECT_EQ(Slots(), (std::array<uint8_t, 5>{8, 5, 1, 2, 8}));
        EXPECT_TRUE(BankHolds(8, RomImage(48)));
        EXPECT_EQ(TestPlatform().statusText, "ZX Spectrum 48K");
        const std::vector<std::string> texts = MessageTexts();
        ASSERT_EQ(texts.size(), 1u);
        // Each name brings its own leading line break. For model 2 the text searched for is
        // therefore a colon, an empty line, plus2_1.rom, another empty line and then the sentence
        // about the 48K.
        std::string list;
        for (const std::string& name : c.missing)
            list += "\n" + name;
        // The search stops after "and " because what follows depends on whether one file or
        // several are missing.
        EXPECT_NE(texts[0].find(ModelName(Model(c.model)) + " in\n" + folder.path + "\nand "),
                  std::string::npos)
            << texts[0];
        EXPECT_NE(texts[0].find(":\n" + list + "\n\nThe ZX Spectrum 48K runs instead.\n\n"),
                  std::string::npos)
            << texts[0];
        // Falling back must not write model 0 into the settings, or adding the files later would
        // not bring the chosen model back.
        EXPECT_EQ(ReadModelSetting(), Model(c.model))
            << "the choice is kept for when the files are there";
        // Leaves only spectrum.rom for the next row. After the last row it also means that the set
        // of model 4 is missing entirely.
        for (const std::string& name : c.present)
            std::filesystem::remove(folder.File(name));
    }

    // Without the 48K's ROM as well, both are named in the one message.
    std::filesystem::remove(folder.File("spectrum.rom"));
    TestPlatform().messages.clear();
    // The setting is still 4 from the last row, whose two files are gone by now, so the list of
    // missing files ends with plus3_3.rom.
    ResetMachine();
    EXPECT_EQ(hardware.model, Model(0));
    ASSERT_EQ(MessageTexts().size(), 1u);
    EXPECT_NE(MessageTexts()[0].find("plus3_3.rom\n\nThe ZX Spectrum 48K runs instead. Its own ROM "
                                     "image is missing as well:\n\nspectrum.rom\n\n"),
              std::string::npos)
        << MessageTexts()[0];

    // The 48K itself has nothing to stand in for it.
    TestPlatform().settings[{"Pelk", "Mirelt", "EmulatedModel"}] = "0";
    TestPlatform().messages.clear();
    ResetMachine();
    ASSERT_EQ(MessageTexts().size(), 1u);
    EXPECT_NE(MessageTexts()[0].find("spectrum.rom\n\nThe ZX Spectrum 48K runs without it"),
              std::string::npos);

    // With its files there the model runs, without a word.
    for (const char* name : {"plus3_0.rom", "plus3_1.rom", "plus3_2.rom", "plus3_3.rom"})
        folder.Write(name, RomImage(3));
    // spectrum.rom is still absent at this point, so the empty message list also shows that a
    // complete set does not make the reset look for the 48K's ROM.
    TestPlatform().settings[{"Pelk", "Mirelt", "EmulatedModel"}] = "4";
    TestPlatform().messages.clear();
    ResetMachine();
    EXPECT_EQ(hardware.model, Model(4));
    EXPECT_EQ(TestPlatform().statusText, "ZX Spectrum +3");
    EXPECT_TRUE(MessageTexts().empty());
}

// The Open command's own messages for a file that is no ROM image; the machine is not touched.
TEST_F(ModelsTest, UnreadableROMFilesLeaveTheBankAsItWas) {
    // SIGALRM would end the whole test program, which is why the alarm is cancelled as soon as the
    // risky calls are over.
    alarm(20); // a FIFO opened the ordinary way would wait for ever
    // A marker over the entire bank, so that even a partial copy from one of the bad files would
    // show.
    std::memset(memory.banks[8], 0x77, 16384);
    folder.Write("empty.rom", {});
    // One byte under the 16384 an image needs; long.rom is one byte over the 65536 a file may
    // have. Together they pin both limits.
    folder.Write("short.rom", RomImage(9, 16383));
    folder.Write("long.rom", RomImage(9, 65537));
    std::filesystem::create_directory(folder.File("folder.rom"));
    // A link that names itself cannot be resolved, so opening it fails with ELOOP.
    std::filesystem::create_symlink(folder.File("loop.rom"), folder.File("loop.rom"));
    ASSERT_EQ(mkfifo(folder.File("pipe.rom").c_str(), 0600), 0);

    // A successful open would restart the machine; the odd program counter shows that a failed one
    // does not.
    cpu.pc = 0x1234;
    for (const char* name : {"empty.rom", "short.rom", "long.rom", "folder.rom", "loop.rom",
                             "pipe.rom", "missing.rom"}) {
        EXPECT_FALSE(OpenROMImage(folder.File(name)));
        // The two functions answer in opposite senses: OpenROMImage returns true on success, while
        // LoadROMImage returns an error that is set on failure and empty on success. Loading shows
        // no message itself, so only the Open calls appear in the list below.
        EXPECT_EQ(LoadROMImage(folder.File(name), 8)->path, folder.File(name));
    }
    // Reading this device would never reach an end, so it has to be turned down by its kind and
    // not by its length.
    EXPECT_FALSE(OpenROMImage("/dev/zero"));
    alarm(0);
    EXPECT_EQ(cpu.pc, 0x1234);
    // Files that open but are too short get the first wording; those refused at opening, the
    // overlong one included, get the second. A file that does not exist has a sentence of its own.
    const std::string unreadable = "An error ocurred whilst reading the ROM image file: ";
    const std::string unopened = "Unable to open ROM image file: ";
    EXPECT_EQ(MessageTexts(),
              (std::vector<std::string>{
                  unreadable + folder.File("empty.rom") +
                      "\n\nIt is 0 bytes long; a ROM image has 16384.",
                  unreadable + folder.File("short.rom") +
                      "\n\nIt is 16383 bytes long; a ROM image has 16384.",
                  unopened + folder.File("long.rom") +
                      "\n\nIt is 65537 bytes long, more than such a file can be (at most 65536 "
                      "bytes).",
                  unopened + folder.File("folder.rom") + "\n\nIt is a folder, not a file.",
                  unopened + folder.File("loop.rom") + "\n\nIt could not be opened (" +
                      std::strerror(ELOOP) + ").",
                  unopened + folder.File("pipe.rom") + "\n\nIt is a pipe (FIFO), not a file.",
                  "The ROM image file '" + folder.File("missing.rom") + "' could not be found.",
                  unopened + "/dev/zero\n\nIt is a device, not a file."}));
    EXPECT_TRUE(
        std::all_of(memory.banks[8], memory.banks[8] + 16384, [](uint8_t b) { return b == 0x77; }));

    // Four ROMs in one file: the first is the image.
    folder.Write("plus3.rom", RomImage(3, 65536));
    // 65536 bytes are exactly four images of 16384 and still within the limit, so the file is
    // accepted and its first quarter used.
    TestPlatform().messages.clear();
    EXPECT_FALSE(LoadROMImage(folder.File("plus3.rom"), 8));
    EXPECT_TRUE(BankHolds(8, RomImage(3)));
    EXPECT_TRUE(MessageTexts().empty());
}

// An opened image runs on the 48K whatever the stored model, without the model's own files.
TEST_F(ModelsTest, AnOpenedROMImageRunsOnThe48KWithoutReadingTheModelsFiles) {
    // No file of the +2A is in the folder, nor is spectrum.rom, so any attempt to read a model's
    // own set would leave a message.
    TestPlatform().settings[{"Pelk", "Mirelt", "EmulatedModel"}] = "3";
    folder.Write("own.rom", RomImage(7));
    // Starts from the 128 so that the model has to change for the checks to pass.
    UseMachine128();
    EXPECT_TRUE(OpenROMImage(folder.File("own.rom")));
    EXPECT_EQ(hardware.model, Model(0));
    EXPECT_TRUE(BankHolds(8, RomImage(7)));
    EXPECT_EQ(TestPlatform().statusText, "ZX Spectrum 48K");
    EXPECT_TRUE(MessageTexts().empty()) << "neither the +2A's nor the 48K's files are missed";
}

// Saving takes the ROM bank mapped at the moment, not bank 8 as such, and must replace an existing
// file completely.
TEST_F(ModelsTest, SaveWritesThePagedInROMWhole) {
    UseMachine128();
    std::memcpy(memory.banks[8], RomImage(0).data(), 16384);
    std::memcpy(memory.banks[9], RomImage(1).data(), 16384);
    // Bit 4 of the value puts bank 9 into the ROM slot.
    PortOut(0x7FFD, 0x10); // ROM 1 paged in
    // Longer than an image: had the save only written over the start, 13616 old bytes would remain
    // at the end and the comparison would fail.
    folder.Write("saved.rom", std::vector<uint8_t>(30000, 0xEE));
    namespace fs = std::filesystem;
    fs::permissions(folder.File("saved.rom"), fs::perms(0640));

    EXPECT_TRUE(SaveROMImage(folder.File("saved.rom")));
    EXPECT_EQ(folder.Read("saved.rom"), RomImage(1));
    // The permissions of the overwritten file have to survive, however the new contents are put in
    // place.
    EXPECT_EQ(fs::status(folder.File("saved.rom")).permissions(), fs::perms(0640));
    EXPECT_TRUE(SaveROMImage(folder.File("new.rom")));
    EXPECT_EQ(folder.Read("new.rom"), RomImage(1));
    EXPECT_TRUE(TestPlatform().messages.empty());
    // Sorted so that the order of the folder listing does not matter. The exact list also proves
    // that no temporary file is left next to the saved ones.
    std::vector<std::string> names = folder.Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"new.rom", "saved.rom"}));
}

// The link must stay a link. A save that simply replaced the name current.rom would turn it into
// an ordinary file and leave the old image in roms/real.rom.
TEST_F(ModelsTest, SaveThroughASymbolicLinkWritesTheFileItNames) {
    std::memcpy(memory.banks[8], RomImage(4).data(), 16384);
    std::filesystem::create_directory(folder.File("roms"));
    folder.Write("roms/real.rom", RomImage(1));
    // The relative target is resolved from the folder the link is in, not from the working
    // directory.
    std::filesystem::create_symlink("roms/real.rom", folder.File("current.rom"));

    EXPECT_TRUE(SaveROMImage(folder.File("current.rom")));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("current.rom")));
    EXPECT_EQ(folder.Read("roms/real.rom"), RomImage(4));
    EXPECT_TRUE(TestPlatform().messages.empty());
}

TEST_F(ModelsTest, FailedSaveIsReportedAndLeavesNothingBehind) {
    // A folder with something in it stands where the file should go, so the save can neither write
    // nor replace it; the second call fails because the parent folder does not exist.
    std::filesystem::create_directory(folder.File("taken.rom"));
    folder.Write("taken.rom/inside", {1, 2, 3});
    EXPECT_FALSE(SaveROMImage(folder.File("taken.rom")));
    EXPECT_FALSE(SaveROMImage(folder.File("missing/new.rom")));

    EXPECT_EQ(MessageTexts(),
              (std::vector<std::string>{
                  "Unable to save ROM image file: " + folder.File("taken.rom") + " (" +
                      std::strerror(EISDIR) + ")",
                  "Unable to save ROM image file: " + folder.File("missing/new.rom") + " (" +
                      std::strerror(ENOENT) + ")"}));
    // Checks for leftovers as well as for the folder itself: a temporary file made before the
    // failure would appear here.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"taken.rom"});
    EXPECT_EQ(folder.Read("taken.rom/inside"), (std::vector<uint8_t>{1, 2, 3}));
}

// Where a 128K model's own set is not complete, the free start-up ROM and the free BASIC it
// calls into stand in for it whole, with a note in the strip and no message; a complete set of
// the user's own is always preferred.
TEST_F(ModelsTest, AnIncompleteSetGivesWayToTheFreeROMsWhole) {
    const std::vector<uint8_t> startup = RomImage(0x51), basic = RomImage(0xB5);
    folder.Write("startup128.rom", startup);
    folder.Write("freebasic.rom", basic);
    // The free pair fills banks 8 and 9, and for the models with four ROMs again 10 and 11. In the
    // second row the user's plus2_1.rom is present but must not be mixed in: bank 9 has to hold
    // the free BASIC.
    const struct {
        int32_t model;
        std::vector<std::string> own;
        std::vector<int> startupBanks, basicBanks; // empty: the user's own images
        std::string note;
    } cases[] = {
        {1, {}, {8}, {9}, "no zx128_0.rom, zx128_1.rom in "},
        {2, {"plus2_1.rom"}, {8}, {9}, "no plus2_0.rom in "},
        {2, {"plus2_0.rom", "plus2_1.rom"}, {}, {}, ""},
        {3, {"plus2a_0.rom"}, {8, 10}, {9, 11}, "no plus2a_1.rom, plus2a_2.rom, plus2a_3.rom in "},
        {4, {}, {8, 10}, {9, 11}, "no plus3_0.rom, plus3_1.rom, plus3_2.rom, plus3_3.rom in "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        for (const std::string& name : c.own)
            folder.Write(name, RomImage(1));
        // Both lists are cleared for each row, since the exact count of notices is checked below.
        TestPlatform().messages.clear();
        TestPlatform().statusNotices.clear();
        SelectModel(Model(c.model));
        EXPECT_EQ(hardware.model, Model(c.model));
        EXPECT_TRUE(TestPlatform().messages.empty());
        for (int bank : c.startupBanks)
            EXPECT_TRUE(BankHolds(bank, startup)) << bank;
        for (int bank : c.basicBanks)
            EXPECT_TRUE(BankHolds(bank, basic)) << bank;
        // An empty note marks the row with a complete set, where the user's image must be in bank
        // 8 and the strip stays silent.
        if (c.note.empty()) {
            EXPECT_TRUE(BankHolds(8, RomImage(1)));
            EXPECT_TRUE(TestPlatform().statusNotices.empty());
        } else {
            ASSERT_EQ(TestPlatform().statusNotices.size(), 1u);
            EXPECT_EQ(TestPlatform().statusNotices[0],
                      "Using the free start-up ROM: " + c.note + folder.path);
        }
        // Brings the folder back to just the two free images, so that a row's set is judged by its
        // own files alone.
        for (const std::string& name : c.own)
            std::filesystem::remove(folder.File(name));
    }
}
