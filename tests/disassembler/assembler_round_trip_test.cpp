// The disassembler against an independent assembler: pasmo assembles a source with every
// instruction form it knows, one a line; the code disassembled with pasmo's own symbol file
// loaded must give back each line as written, with every byte accounted for.
#include "disassembler/disassembler.h"
#include "disassembler/label_file.h"
#include "machine/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The instruction of each source line: comments, directives and label prefixes removed.
std::vector<std::string> SourceInstructions(const std::string& path) {
    std::vector<std::string> instructions;
    std::ifstream source(path);
    for (std::string line; std::getline(source, line);) {
        line = line.substr(0, line.find(';'));
        if (const size_t colon = line.find(':'); colon != std::string::npos)
            line = line.substr(colon + 1);
        const size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        line = line.substr(first, line.find_last_not_of(' ') - first + 1);
        if (line.starts_with("ORG ") || line.find(" EQU ") != std::string::npos) continue;
        instructions.push_back(line);
    }
    return instructions;
}

TEST(AssemblerRoundTrip, PasmoOutputDisassemblesToItsSource) {
    const std::string source = MIRELT_SOURCE_DIR "/tests/disassembler/instruction_set.asm";
    TempFolder folder;
    const std::string command = "pasmo '" + source + "' '" + folder.File("code.bin") + "' '" +
                                folder.File("code.sym") + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0)
        << "pasmo (Debian package pasmo) did not assemble " << source;

    LabelTable labels;
    LabelFileCount count;
    std::string error;
    ASSERT_TRUE(LoadLabelFile(folder.File("code.sym"), labels, count, error)) << error;
    EXPECT_EQ(count.skipped, 0u);

    const std::vector<std::string> expected = SourceInstructions(source);
    const std::vector<uint8_t> code = folder.Read("code.bin");
    ASSERT_GT(expected.size(), 800u);
    size_t offset = 0;
    for (size_t line = 0; line < expected.size(); ++line) {
        ASSERT_LT(offset, code.size()) << "the code ends before " << expected[line];
        const uint16_t address = uint16_t(0x8000 + offset);
        const Disassembly result = Disassemble(std::span(code).subspan(offset), address, &labels);
        ASSERT_EQ(result.Text(), expected[line]) << "at 0x" << std::hex << address;
        offset += result.length;
    }
    EXPECT_EQ(offset, code.size());
}

} // namespace
