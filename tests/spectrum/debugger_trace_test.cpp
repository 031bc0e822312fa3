// The trace of a program assembled by pasmo, line by line against pasmo's own listing
// (address, bytes, instruction; a prefix that changes nothing on a line of its own), with its
// T-states and registers; and the line of an accepted interrupt; in both timing modes.
#include "debugger_fixture.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Split(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    for (std::string field; std::getline(stream, field, separator);)
        fields.push_back(field);
    return fields;
}

std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

struct Listed {
    std::string bytes, instruction;
};

// pasmo's listing, "8005:10FE\tDJNZ 8005", by address; the instruction as the trace's would
// read with the numbers' 0x dropped: "DJNZ 8005", "ADD A,(IX-02)".
std::map<uint16_t, Listed> ReadListing(const std::string& path) {
    std::map<uint16_t, Listed> listing;
    const std::regex line(R"(^([0-9A-F]{4}):([0-9A-F]+)\t+(.*)$)");
    const std::regex displacement(R"(\((I[XY])\+([89A-F][0-9A-F])\))");
    for (const std::string& text : Lines(path)) {
        std::smatch match;
        if (!std::regex_match(text, match, line)) continue;
        // A byte of its own is a prefix that changes nothing, as the trace shows it; longer
        // DEFBs are data.
        if (match[3].str().starts_with("DEFB")) {
            if (match[2].length() == 2)
                listing[uint16_t(std::stoul(match[1].str(), nullptr, 16))] = {
                    match[2].str(), "DEFB " + match[2].str()};
            continue;
        }
        std::string instruction = std::regex_replace(match[3].str(), std::regex(", "), ",");
        std::smatch negative;
        if (std::regex_search(instruction, negative, displacement)) {
            char offset[8];
            std::snprintf(offset, sizeof offset, "-%02X",
                          0x100 - unsigned(std::stoul(negative[2].str(), nullptr, 16)));
            instruction = negative.prefix().str() + "(" + negative[1].str() + offset + ")" +
                          negative.suffix().str();
        }
        listing[uint16_t(std::stoul(match[1].str(), nullptr, 16))] = {match[2].str(), instruction};
    }
    return listing;
}

class TraceTest : public DebuggerBothModesTest {};

TEST_P(TraceTest, EveryLineIsTheAssemblersListing) {
    const std::string source = MIRELT_SOURCE_DIR "/tests/spectrum/traced_program.asm";
    const std::string command = "pasmo -d '" + source + "' '" + folder.File("program.bin") +
                                "' > '" + folder.File("listing.txt") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0)
        << "pasmo (Debian package pasmo) did not assemble " << source;
    const std::map<uint16_t, Listed> listing = ReadListing(folder.File("listing.txt"));
    ASSERT_GT(listing.size(), 70u);
    const std::vector<uint8_t> code = folder.Read("program.bin");
    for (size_t i = 0; i < code.size(); ++i)
        Put(uint16_t(0x8000 + i), {code[i]});
    cpu.pc = 0x8000;

    std::string reason;
    ASSERT_TRUE(machineDebugger.StartTrace(folder.File("program.trace"), reason)) << reason;
    ASSERT_FALSE(RunUntilStopped(1));
    ASSERT_TRUE(machineDebugger.StopTrace(reason)) << reason;

    const std::vector<std::string> lines = Lines(folder.File("program.trace"));
    ASSERT_GT(lines.size(), 1000u) << "a frame's instructions";
    const std::regex spaces(" "), hexPrefix("0x"), bytes("[0-9A-F]{2}( [0-9A-F]{2})*"),
        registers("AF=[0-9A-F]{4} BC=[0-9A-F]{4} DE=[0-9A-F]{4} HL=[0-9A-F]{4} IX=[0-9A-F]{4} "
                  "IY=[0-9A-F]{4} SP=[0-9A-F]{4}");
    std::map<uint16_t, int> seen;
    long lastTstate = -1;
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        const std::vector<std::string> fields = Split(line, '\t');
        ASSERT_EQ(fields.size(), 5u);
        const long tstate = std::stol(fields[0]);
        EXPECT_GT(tstate, fields[3] == "RRA" ? lastTstate - 1 : lastTstate);
        lastTstate = tstate;
        ASSERT_EQ(fields[1].size(), 4u);
        const uint16_t pc = uint16_t(std::stoul(fields[1], nullptr, 16));
        const auto listed = listing.find(pc);
        ASSERT_NE(listed, listing.end()) << "no instruction of the program at " << fields[1];
        EXPECT_EQ(std::regex_replace(fields[2], spaces, ""), listed->second.bytes);
        EXPECT_TRUE(std::regex_match(fields[2], bytes));
        EXPECT_EQ(std::regex_replace(fields[3], hexPrefix, ""), listed->second.instruction);
        EXPECT_TRUE(std::regex_match(fields[4], registers));
        ++seen[pc];
    }
    // Every instruction ran (the RET NZ returns, so the RET after it never does), the loops
    // as often as they go round, and the registers are those each instruction finds.
    EXPECT_EQ(seen.size(), listing.size() - 1);
    EXPECT_EQ(seen[0x800E], 3) << "the outer loop";
    EXPECT_EQ(seen[0x801E], 8) << "LDIR, once a byte";
    EXPECT_EQ(lines[1].substr(0, 2), "4\t");
    EXPECT_NE(lines[2].find("SP=FF00"), std::string::npos);
    EXPECT_NE(lines[3].find("IX=809A"), std::string::npos);
}

TEST_P(TraceTest, AnAcceptedInterruptIsALineOfItsOwn) {
    Put(0x8000, {0xFB, 0x18, 0xFE}); // EI; JR $
    cpu.pc = 0x8000;
    cpu.im = 1;
    std::string reason;
    ASSERT_TRUE(machineDebugger.StartTrace(folder.File("interrupts.trace"), reason)) << reason;
    ASSERT_FALSE(RunUntilStopped(3));
    ASSERT_TRUE(machineDebugger.StopTrace(reason)) << reason;
    const std::vector<std::string> lines = Lines(folder.File("interrupts.trace"));
    int interrupts = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::vector<std::string> fields = Split(lines[i], '\t');
        ASSERT_EQ(fields.size(), 5u) << lines[i];
        if (fields[3] != "interrupt accepted, IM 1") continue;
        ++interrupts;
        EXPECT_EQ(fields[1], "8001") << "where it returns to";
        EXPECT_EQ(fields[2], "");
        if (i + 1 < lines.size()) {
            EXPECT_EQ(Split(lines[i + 1], '\t')[1], "0038");
        }
    }
    EXPECT_EQ(interrupts, 3) << "one a frame";
}

INSTANTIATE_TEST_SUITE_P(Modes, TraceTest, ::testing::Bool(), ModeName);

} // namespace
