/*
 * Checks how lines of label files are parsed and how a whole file is loaded into a label table.
 * ReadLabels is tried on single lines and then on a longer text, where each line ends up as a
 * label, as skipped, or, if blank or a comment, as neither. LoadLabelFile is tried on real files
 * in a temporary folder, where a load that fails must leave the table alone and one that succeeds
 * replaces it.
 */
#include "disassembler/label_file.h"
#include "machine/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

TEST(LabelFile, LineForms) {
    // The range check goes by value and not by the number of digits: 0X00008000 is accepted as
    // 0x8000, while 65536 and 0x10000, one past the largest address, are skipped and not wrapped
    // to 0.
    const struct {
        const char* line;
        const char* name; // nullptr: the line is skipped and counted
        uint16_t value;
    } forms[] = {
        {"start EQU 32768", "start", 0x8000},
        {"start: EQU 0x8000", "start", 0x8000},
        {"start = $8000", "start", 0x8000},
        {"start=#8000", "start", 0x8000},
        {"start equ 8000h", "start", 0x8000},
        {"start\t\tEQU 08000H", "start", 0x8000}, // pasmo's symbol file
        {"start:\tequ $8000", "start", 0x8000},   // z80asm's label file
        {"  start:  Equ  0X00008000  ; entry\r", "start", 0x8000},
        {"_loop.1 EQU 0xFFFF", "_loop.1", 0xFFFF},
        {"@far? = 0", "@far?", 0},
        {"max EQU 65536", nullptr, 0},
        {"max EQU 0x10000", nullptr, 0},
        {"start EQU", nullptr, 0},
        {"start EQU 12G", nullptr, 0},
        {"start EQU 0x", nullptr, 0},
        {"start EQU 1 + 2", nullptr, 0},
        {"start DEFL 5", nullptr, 0},
        {"start EQUAL 5", nullptr, 0},
        {"00000001 EQU 00010H", nullptr, 0}, // a pasmo local has no name to show
        {"9lives EQU 1", nullptr, 0},
        {"start: ld a,5", nullptr, 0},
        {"start", nullptr, 0},
    };
    for (const auto& form : forms) {
        // Many forms define the same name and value, so a shared table would let an earlier form's
        // label satisfy the checks of a later one.
        LabelTable table;
        const LabelFileCount count = ReadLabels(form.line, table);
        if (form.name) {
            EXPECT_EQ(count.labels, 1u) << form.line;
            EXPECT_EQ(count.skipped, 0u) << form.line;
            EXPECT_EQ(table.Find(form.value), form.name) << form.line;
        } else {
            EXPECT_EQ(count.labels, 0u) << form.line;
            EXPECT_EQ(count.skipped, 1u) << form.line;
            EXPECT_TRUE(table.Empty()) << form.line;
        }
    }
}

TEST(LabelFile, CountsAcrossAFile) {
    LabelTable table;
    // Eight lines: three labels, two of garbage, two comments and a blank. One label ends in CR
    // LF, and the last has no line end at all but must still be read.
    const LabelFileCount count = ReadLabels("; symbols\n"
                                            "\n"
                                            "screen EQU 0x4000\r\n"
                                            "garbage here\n"
                                            "attrs EQU 0x5800\n"
                                            "   ; indented comment\n"
                                            "more garbage\n"
                                            "last = 1",
                                            table);
    EXPECT_EQ(count.labels, 3u);
    EXPECT_EQ(count.skipped, 2u);
    EXPECT_EQ(table.Find(0x4000), "screen");
    EXPECT_EQ(table.Find(0x5800), "attrs");
    EXPECT_EQ(table.Find(1), "last");
}

TEST(LabelFile, AFailedLoadKeepsTheTable) {
    TempFolder folder;
    LabelTable table;
    // No file below defines this address, so finding the label shows that the table was not
    // touched.
    table.Add("kept", 0x1234);
    LabelFileCount count;
    std::string error;

    EXPECT_FALSE(LoadLabelFile(folder.File("missing.sym"), table, count, error));
    EXPECT_NE(error.find("missing.sym"), std::string::npos) << error;
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(folder.File("nothing.sym")) << "not a label\n";
    EXPECT_FALSE(LoadLabelFile(folder.File("nothing.sym"), table, count, error));
    EXPECT_NE(error.find("no labels"), std::string::npos) << error;
    EXPECT_EQ(table.Find(0x1234), "kept");

    std::ofstream(folder.File("good.sym")) << "entry EQU 0x8000\nodd line\n";
    // A skipped line does not fail the load as long as the file gives a label.
    ASSERT_TRUE(LoadLabelFile(folder.File("good.sym"), table, count, error));
    EXPECT_EQ(count.labels, 1u);
    EXPECT_EQ(count.skipped, 1u);
    EXPECT_EQ(table.Find(0x8000), "entry");
    EXPECT_TRUE(table.Find(0x1234).empty()); // loading replaces the table
}

} // namespace
