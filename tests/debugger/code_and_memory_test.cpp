// What the views rest on: listing code from an address and finding the instruction before one,
// addresses typed as expressions, and searching memory for a byte string.
#include "debugger/address_text.h"
#include "debugger/byte_search.h"
#include "debugger/code_lines.h"
#include "disassembler/label_table.h"
#include "fake_machine.h"

#include <gtest/gtest.h>

namespace {

// LD A,0x10 / LD HL,0x4000 / LD (IX+2),0xFF / NOP / JP main
void PutProgram(FakeMachine& machine) {
    // The instructions are 2, 3, 4, 1 and 3 bytes long, so they start at 0x8000, 0x8002, 0x8005,
    // 0x8009 and 0x800A. Words are stored low byte first: the closing 0x00, 0x80 is 0x8000, the
    // address the test labels main.
    const uint8_t code[] = {0x3E, 0x10, 0x21, 0x00, 0x40, 0xDD, 0x36,
                            0x02, 0xFF, 0x00, 0xC3, 0x00, 0x80};
    for (size_t i = 0; i < sizeof code; ++i)
        machine.memory[0x8000 + i] = code[i];
}

TEST(CodeLines, ListsAndStepsBack) {
    FakeMachine machine;
    PutProgram(machine);
    LabelTable labels;
    labels.Add("main", 0x8000);
    const std::vector<CodeLine> lines = CodeLinesFrom(0x8000, 5, machine, &labels);
    std::vector<std::string> texts;
    for (const CodeLine& line : lines)
        texts.push_back(std::to_string(line.address) + " " + std::string(line.instruction.Text()));
    EXPECT_EQ(texts,
              (std::vector<std::string>{"32768 LD A,0x10", "32770 LD HL,0x4000",
                                        "32773 LD (IX+0x02),0xFF", "32777 NOP", "32778 JP main"}));
    // Z80 instructions differ in length and their operands can look like opcodes, so stepping back
    // has no single answer from the bytes alone. Here it must land on the same starts as the
    // forward listing, also across the four-byte DD instruction.
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(InstructionBefore(lines[i].address, machine), lines[i - 1].address) << i;
    // Zeroes before the program are NOPs of a byte each.
    EXPECT_EQ(InstructionBefore(0x8000, machine), 0x7FFF);
    // Addresses wrap at 64K, so the instruction before 0 is the NOP at 0xFFFF.
    EXPECT_EQ(InstructionBefore(0x0000, machine), 0xFFFF);
}

TEST(AddressText, AnyExpressionAtTheMachineAsItIs) {
    FakeMachine machine;
    machine.Set(RegisterId::HL, 0x4000);
    machine.Set(RegisterId::SP, 0xFF00);
    // The word at SP, low byte first: 0x03 and 0x80 make the 0x8003 expected of W(SP).
    machine.memory[0xFF00] = 0x03;
    machine.memory[0xFF01] = 0x80;
    LabelTable labels;
    labels.Add("main", 0x8000);
    // The result is cut to 16 bits, which turns -1 into 0xFFFF. A bare HL gives the register
    // itself, not the byte it points to.
    const struct {
        const char* text;
        uint16_t address;
    } cases[] = {{"0x8000", 0x8000}, {"main+3", 0x8003}, {"HL", 0x4000},
                 {"W(SP)", 0x8003},  {"-1", 0xFFFF},     {"$C000", 0xC000}};
    for (const auto& c : cases) {
        uint16_t address = 0;
        std::string error;
        ASSERT_TRUE(EvaluateAddress(c.text, machine, &labels, address, error)) << error;
        EXPECT_EQ(address, c.address) << c.text;
    }
    // A value that neither failing call may touch, so a caller keeps its old address after a
    // typing error.
    uint16_t address = 0x1234;
    std::string error;
    EXPECT_FALSE(EvaluateAddress("", machine, &labels, address, error));
    EXPECT_EQ(error, "No address given");
    EXPECT_FALSE(EvaluateAddress("nowhere", machine, &labels, address, error));
    EXPECT_EQ(address, 0x1234);
}

TEST(ByteSearch, HexAndTextInAnyMix) {
    // Blanks between hex bytes are optional, a comma also separates, and either kind of quote
    // holds text. A blank inside quotes is a byte to search for.
    const struct {
        const char* text;
        std::vector<uint8_t> bytes;
    } cases[] = {{"3E 10 CD", {0x3E, 0x10, 0xCD}},
                 {"3e10cd", {0x3E, 0x10, 0xCD}},
                 {"\"HI\" 00 ff", {'H', 'I', 0x00, 0xFF}},
                 {"'x',0D", {'x', 0x0D}},
                 {"\"a b\"", {'a', ' ', 'b'}}};
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(ParseByteString(c.text, bytes, error)) << c.text << ": " << error;
        EXPECT_EQ(bytes, c.bytes) << c.text;
    }
    // Columns count from 1. In "3E 1" the lone digit is the fourth character, and an unclosed text
    // is reported at its opening quote.
    const struct {
        const char* text;
        const char* error;
    } errors[] = {
        {"3E 1", "Not a hex byte at column 4: bytes are two hex digits each, text is in quotes"},
        {"GG", "Not a hex byte at column 1: bytes are two hex digits each, text is in quotes"},
        {"\"open", "The text from column 1 has no closing \""},
        {"  ", "No bytes to search for"}};
    for (const auto& c : errors) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(ParseByteString(c.text, bytes, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

TEST(ByteSearch, FindsFromAPlaceAndWrapsRound) {
    std::vector<uint8_t> memory(0x4000, 0);
    memory[0x0100] = 0xCD;
    memory[0x0101] = 0x10;
    memory[0x2000] = 0xCD;
    memory[0x2001] = 0x10;
    memory[0x3FFF] = 0xCD; // cut off by the end: no match across it
    // The lambda indexes the vector unchecked, so FindBytes must keep every offset below the size
    // it is given.
    auto read = [&](uint32_t offset) { return memory[offset]; };
    const std::vector<uint8_t> call{0xCD, 0x10};
    EXPECT_EQ(FindBytes(read, 0x4000, 0, call), 0x0100u);
    // Starting one past the first match leaves it out, so repeating a search from the last match
    // plus one steps through them.
    EXPECT_EQ(FindBytes(read, 0x4000, 0x0101, call), 0x2000u);
    EXPECT_EQ(FindBytes(read, 0x4000, 0x2001, call), 0x0100u) << "round past the end";
    EXPECT_EQ(FindBytes(read, 0x4000, 0, {0xCD, 0x11}), std::nullopt);
    // Three bytes cannot fit in a memory of two, even though both bytes there would match.
    EXPECT_EQ(FindBytes(read, 2, 0, {0, 0, 0}), std::nullopt);
}

} // namespace
