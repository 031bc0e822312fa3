// Decoding follows the opcode's fields: x = bits 7-6, y = bits 5-3, z = bits 2-0, p = y >> 1,
// q = y & 1. An index prefix swaps HL, H, L and (HL) for IX, IXH, IXL and (IX+d).
#include "disassembler/disassembler.h"

namespace {

constexpr const char* registers8[8] = {"B", "C", "D", "E", "H", "L", "(HL)", "A"};
constexpr const char* pairs[4] = {"BC", "DE", "HL", "SP"};
constexpr const char* pairsWithAF[4] = {"BC", "DE", "HL", "AF"};
constexpr const char* conditions[8] = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};
// Each name carries its own space or "A,", so the operand can be put straight after it.
constexpr const char* arithmetic[8] = {"ADD A,", "ADC A,", "SUB ", "SBC A,",
                                       "AND ",   "XOR ",   "OR ",  "CP "};
constexpr const char* rotations[8] = {"RLC", "RRC", "RL", "RR", "SLA", "SRA", "SLL", "SRL"};
constexpr const char* accumulatorOps[8] = {"RLCA", "RRCA", "RLA", "RRA",
                                           "DAA",  "CPL",  "SCF", "CCF"};
// The row is y - 4 and the column z, taken from the opcode after ED.
constexpr const char* blockOps[4][4] = {{"LDI", "CPI", "INI", "OUTI"},
                                        {"LDD", "CPD", "IND", "OUTD"},
                                        {"LDIR", "CPIR", "INIR", "OTIR"},
                                        {"LDDR", "CPDR", "INDR", "OTDR"}};
constexpr const char* hexDigits = "0123456789ABCDEF";

// Whether a DD or FD prefix changes the opcode after it: the ones that name HL, H, L or (HL),
// except EX DE,HL and HALT, and the CB page.
constexpr bool IndexChanges(uint8_t op) {
    const int x = op >> 6, y = (op >> 3) & 7, z = op & 7, p = y >> 1, q = y & 1;
    const bool hlRegister = y >= 4 && y <= 6;
    switch (x) {
    case 0:
        // With q 0 this is LD pair,nn, which matters only when the pair is HL; with q 1 it is ADD
        // HL,pair, which names HL whatever p is. So 0x09 changes and 0x01 does not.
        if (z == 1) return p == 2 || q == 1;
        if (z == 2 || z == 3) return p == 2;
        if (z >= 4 && z <= 6) return hlRegister;
        return false;
    // One operand among H, L and (HL) is enough. By its fields 0x76 would be LD (HL),(HL), but it
    // is HALT and has to be excluded by value.
    case 1: return op != 0x76 && (hlRegister || (z >= 4 && z <= 6));
    case 2: return z >= 4 && z <= 6;
    default:
        // After CB come POP HL, EX (SP),HL, PUSH HL, JP (HL) and LD SP,HL. ED, DD and FD give
        // false, so a prefix before another prefix stands alone.
        return op == 0xCB || op == 0xE1 || op == 0xE3 || op == 0xE5 || op == 0xE9 || op == 0xF9;
    }
}

// Decodes one instruction into result. next counts the bytes taken and size the characters
// written, while index stays null until a DD or FD is accepted; that is how the shared handlers
// choose between HL and the index register. Nothing resets these members, so a Decoder serves for
// one Run.
class Decoder {
  public:
    Decoder(std::span<const uint8_t> code, uint16_t address, const LabelTable* labels,
            Disassembly& result)
        : code(code), address(address), labels(labels), result(result) {}

    void Run() {
        if (code.empty()) return Finish(0);
        Main();
        // Fetch gives 0 past the end but goes on counting, so this one check covers every cut-off
        // form. For the two bytes 21 34, next ends at 3, and the text made so far is replaced by
        // DEFB 0x21 with length 1.
        if (next > code.size()) {
            // The instruction runs past the bytes given: show the first byte as data.
            size = 0;
            next = 1;
            Bytes(code.first(1));
        }
        Finish(next);
    }

  private:
    std::span<const uint8_t> code;
    uint16_t address;
    const LabelTable* labels;
    Disassembly& result;
    size_t next = 0; // the next byte to fetch; may pass the end, which Run checks
    size_t size = 0;
    // The index register in use, or none.
    const char* index = nullptr;
    const char* indexHigh = nullptr;
    const char* indexLow = nullptr;

    uint8_t Fetch() {
        const size_t at = next++;
        return at < code.size() ? code[at] : 0;
    }
    uint8_t Peek() const { return next < code.size() ? code[next] : 0; }

    void Finish(size_t length) {
        result.length = uint8_t(length);
        result.size = uint8_t(size);
        result.text[size] = '\0';
    }

    void Put(char c) {
        // Keeps the last place for the NUL that Finish writes: size stops at 95, and further
        // characters are dropped.
        if (size + 1 < Disassembly::capacity) result.text[size++] = c;
    }
    void Put(std::string_view text) {
        for (char c : text)
            Put(c);
    }
    void Hex2(uint8_t value) {
        Put("0x");
        Put(hexDigits[value >> 4]);
        Put(hexDigits[value & 15]);
    }
    void Hex4(uint16_t value) {
        Put("0x");
        for (int shift = 12; shift >= 0; shift -= 4)
            Put(hexDigits[(value >> shift) & 15]);
    }
    // An address or word: by its label where one matches.
    void Word(uint16_t value) {
        const std::string_view name = labels ? labels->Find(value) : std::string_view();
        if (name.empty()) return Hex4(value);
        Put(name);
    }
    void Immediate16() {
        // Fetched in its own statement because C++ does not fix the order of two calls within one
        // | expression. The low byte comes first: 34 12 is 0x1234.
        const uint8_t low = Fetch();
        Word(uint16_t(low | Fetch() << 8));
    }
    void Indirect16() {
        Put('(');
        Immediate16();
        Put(')');
    }
    void Immediate8() { Hex2(Fetch()); }
    void Relative() {
        const int8_t offset = int8_t(Fetch());
        // The offset has been fetched, so next already points past the instruction, which is where
        // the jump counts from: 18 FE at 0x8000 gives 0x8000 + 2 - 2 = 0x8000. The cast wraps the
        // result to 16 bits.
        Word(uint16_t(address + next + offset));
    }
    void Bytes(std::span<const uint8_t> bytes) {
        Put("DEFB ");
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (i) Put(',');
            Hex2(bytes[i]);
        }
    }

    void Displaced(uint8_t displacement) {
        const int8_t d = int8_t(displacement);
        Put('(');
        Put(index);
        Put(d < 0 ? '-' : '+');
        // Negation happens in int, so the lowest displacement does not overflow: 0x80 is -128, and
        // its magnitude 128 prints as 0x80.
        Hex2(uint8_t(d < 0 ? -d : d));
        Put(')');
    }
    // Register r of the usual table; with plain set, H, L and (HL) keep their own names even
    // under a prefix (the other operand of LD r,(IX+d) and LD (IX+d),r).
    void Register8(int r, bool plain = false) {
        if (index && !plain) {
            if (r == 4) return Put(indexHigh);
            if (r == 5) return Put(indexLow);
            // The displacement is fetched as the operand is printed, which fits its place right
            // after the opcode. In DD 36 05 10 this takes 05, and Immediate8 then takes 10, giving
            // LD (IX+0x05),0x10.
            if (r == 6) return Displaced(Fetch());
        }
        Put(registers8[r]);
    }
    void Pair(int p) { Put(p == 2 && index ? index : pairs[p]); }
    // PUSH and POP have AF in the slot where the other pair instructions have SP.
    void PairWithAF(int p) { Put(p == 2 && index ? index : pairsWithAF[p]); }

    void Main() {
        const uint8_t op = Fetch();
        if (op == 0xDD || op == 0xFD) {
            // Peek leaves the following byte unread, so next stays 1 and the caller's next
            // instruction starts at that byte: DD 00 gives DEFB 0xDD, then NOP.
            if (!IndexChanges(Peek()) || next >= code.size()) {
                const uint8_t prefix[1] = {op};
                return Bytes(prefix);
            }
            index = op == 0xDD ? "IX" : "IY";
            indexHigh = op == 0xDD ? "IXH" : "IYH";
            indexLow = op == 0xDD ? "IXL" : "IYL";
            const uint8_t indexed = Fetch();
            if (indexed == 0xCB) return IndexedBitPage();
            // IndexChanges has refused ED, DD and FD, and CB went to its own page, so Page3 meets
            // no prefix byte from here either.
            return Unprefixed(indexed);
        }
        if (op == 0xCB) return BitPage(Fetch());
        if (op == 0xED) return Extended(Fetch());
        Unprefixed(op);
    }

    void Unprefixed(uint8_t op) {
        const int x = op >> 6, y = (op >> 3) & 7, z = op & 7, p = y >> 1, q = y & 1;
        switch (x) {
        case 0: return Page0(y, z, p, q);
        case 1:
            if (op == 0x76) return Put("HALT");
            Put("LD ");
            // A side is plain when the other one is memory: DD 66 05 is LD H,(IX+0x05), while DD
            // 65 is LD IXH,IXL. With HALT gone, at most one side is (HL), so at most one
            // displacement is fetched.
            Register8(y, z == 6);
            Put(',');
            return Register8(z, y == 6);
        case 2: Put(arithmetic[y]); return Register8(z);
        default: return Page3(y, z, p, q);
        }
    }

    void Page0(int y, int z, int p, int q) {
        switch (z) {
        case 0:
            if (y == 0) return Put("NOP");
            if (y == 1) return Put("EX AF,AF'");
            Put(y == 2 ? "DJNZ " : "JR ");
            // y 3 is the plain JR; 4 to 7 use the first four conditions, so 0x20 with y 4 is JR
            // NZ.
            if (y >= 4) {
                Put(conditions[y - 4]);
                Put(',');
            }
            return Relative();
        case 1:
            if (q == 0) {
                Put("LD ");
                Pair(p);
                Put(',');
                return Immediate16();
            }
            Put("ADD ");
            // Pair swaps HL on both sides, so DD 29 is ADD IX,IX.
            Pair(2);
            Put(',');
            return Pair(p);
        case 2: {
            static constexpr const char* viaPair[2] = {"(BC)", "(DE)"};
            if (p < 2) {
                if (q == 0) {
                    Put("LD ");
                    Put(viaPair[p]);
                    return Put(",A");
                }
                Put("LD A,");
                return Put(viaPair[p]);
            }
            // p 2 moves the whole pair and p 3 only A: 0x2A loads HL from the address, 0x3A loads
            // A.
            const char* other = p == 2 ? (index ? index : "HL") : "A";
            if (q == 0) {
                Put("LD ");
                Indirect16();
                Put(',');
                return Put(other);
            }
            Put("LD ");
            Put(other);
            Put(',');
            return Indirect16();
        }
        case 3: Put(q == 0 ? "INC " : "DEC "); return Pair(p);
        case 4:
        case 5: Put(z == 4 ? "INC " : "DEC "); return Register8(y);
        case 6:
            Put("LD ");
            Register8(y);
            Put(',');
            return Immediate8();
        default: return Put(accumulatorOps[y]);
        }
    }

    void Page3(int y, int z, int p, int q) {
        switch (z) {
        case 0: Put("RET "); return Put(conditions[y]);
        case 1:
            if (q == 0) {
                Put("POP ");
                return PairWithAF(p);
            }
            if (p == 0) return Put("RET");
            if (p == 1) return Put("EXX");
            if (p == 2) {
                // The parentheses are only notation, as the jump goes to the register's value.
                // Pair is used because no displacement follows: DD E9 is JP (IX), where Register8
                // would fetch a byte too many.
                Put("JP (");
                Pair(2);
                return Put(')');
            }
            Put("LD SP,");
            return Pair(2);
        case 2:
            Put("JP ");
            Put(conditions[y]);
            Put(',');
            return Immediate16();
        case 3:
            switch (y) {
            case 0: Put("JP "); return Immediate16();
            case 2:
                Put("OUT (");
                Immediate8();
                return Put("),A");
            case 3:
                Put("IN A,(");
                Immediate8();
                return Put(')');
            case 4: Put("EX (SP),"); return Pair(2);
            case 5: return Put("EX DE,HL");
            case 6: return Put("DI");
            default: return Put("EI"); // y == 1, the CB page, is decoded before
            }
        case 4:
            Put("CALL ");
            Put(conditions[y]);
            Put(',');
            return Immediate16();
        case 5:
            if (q == 0) {
                Put("PUSH ");
                return PairWithAF(p);
            }
            Put("CALL "); // p == 0; the prefixes are decoded before
            return Immediate16();
        case 6: Put(arithmetic[y]); return Immediate8();
        // The target is y * 8, so 0xFF with y 7 is RST 0x38. It goes through Hex2 and not Word, so
        // a label never replaces it.
        default: Put("RST "); return Hex2(uint8_t(y * 8));
        }
    }

    void BitOperation(uint8_t op) {
        const int x = op >> 6, y = (op >> 3) & 7;
        // In this quarter y selects the rotation; in the other three it is the bit number. CB 7E
        // has x 1, y 7, z 6 and reads BIT 7,(HL).
        if (x == 0) {
            Put(rotations[y]);
            return Put(' ');
        }
        static constexpr const char* names[4] = {"", "BIT ", "RES ", "SET "};
        Put(names[x]);
        Put(char('0' + y));
        Put(',');
    }

    void BitPage(uint8_t op) {
        BitOperation(op);
        // index is null here, because a prefixed CB goes to IndexedBitPage, so the usual register
        // names are printed.
        Register8(op & 7);
    }

    // DD CB d op: the displacement comes before the opcode. Every form but BIT works on
    // (IX+d) and, unless z is 6, also loads the result into register z.
    void IndexedBitPage() {
        // Both bytes are read before anything is printed, since the text needs them in the
        // opposite order: DD CB 05 C6 is SET 0,(IX+0x05).
        const uint8_t displacement = Fetch();
        const uint8_t op = Fetch();
        BitOperation(op);
        Displaced(displacement);
        if ((op >> 6) != 1 && (op & 7) != 6) {
            Put(',');
            // Taken from the table directly, as Register8 would turn H and L into the index
            // halves.
            Put(registers8[op & 7]);
        }
    }

    void Extended(uint8_t op) {
        const int x = op >> 6, y = (op >> 3) & 7, z = op & 7, p = y >> 1, q = y & 1;
        if (x == 1) return ExtendedPage1(op, y, z, p, q);
        // ED B0 has y 6 and z 0, which selects row 2, column 0: LDIR.
        if (x == 2 && z <= 3 && y >= 4) return Put(blockOps[y - 4][z]);
        const uint8_t bytes[2] = {0xED, op};
        Bytes(bytes);
    }

    void ExtendedPage1(uint8_t op, int y, int z, int p, int q) {
        switch (z) {
        case 0:
            Put("IN ");
            Put(y == 6 ? "F" : registers8[y]);
            return Put(",(C)");
        case 1: Put("OUT (C),"); return Put(y == 6 ? "0" : registers8[y]);
        // The pair names on this page come straight from the table: a DD or FD before ED is shown
        // as data, so HL is never swapped here.
        case 2: Put(q == 0 ? "SBC HL," : "ADC HL,"); return Put(pairs[p]);
        case 3:
            Put("LD ");
            if (q == 0) {
                Indirect16();
                Put(',');
                return Put(pairs[p]);
            }
            Put(pairs[p]);
            Put(',');
            return Indirect16();
        case 4: return Put("NEG");
        case 5: return Put(op == 0x4D ? "RETI" : "RETN");
        case 6: {
            static constexpr const char* modes[4] = {"IM 0", "IM 0", "IM 1", "IM 2"};
            // The mask folds the upper four codes onto the lower four: ED 5E has y 3, ED 7E has y
            // 7, and both read IM 2.
            return Put(modes[y & 3]);
        }
        default: {
            static constexpr const char* names[6] = {"LD I,A", "LD R,A", "LD A,I",
                                                     "LD A,R", "RRD",    "RLD"};
            // y 6 and 7, the codes ED 77 and ED 7F, have no name in the table and are shown as
            // data.
            if (y < 6) return Put(names[y]);
            const uint8_t bytes[2] = {0xED, op};
            return Bytes(bytes);
        }
        }
    }
};

} // namespace

Disassembly Disassemble(std::span<const uint8_t> code, uint16_t address, const LabelTable* labels) {
    Disassembly result;
    // The decoder holds a reference to result and fills it in place, so result has to exist before
    // it and be returned after Run.
    Decoder(code, address, labels, result).Run();
    return result;
}
