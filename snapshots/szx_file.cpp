/*
 * Turns the bytes of a ZX-State file into an SzxSnapshot and back, without touching the running
 * machine. ParseSzx lets Parse check the header and walk the blocks, and Reader stores each known
 * block in the snapshot. A fault found on that walk is thrown by Refuse and becomes the caller's
 * reason. Completeness is judged after the last block, because the blocks may come in any order.
 * WriteSzx goes the other way through Writer, and both directions share the ids, sizes and flag
 * bits defined at the top, so a layout change has to be made on both sides.
 */
#include "snapshots/szx_file.h"

#include "snapshots/byte_reader.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <new>

namespace {

using BlockId = std::array<uint8_t, 4>;

// The array length of 5 counts the literal's closing NUL, so a literal must spell out exactly four
// characters or it will not compile; shorter ids are padded by hand, as in "JOY\0".
constexpr BlockId MakeId(const char (&text)[5]) {
    return {uint8_t(text[0]), uint8_t(text[1]), uint8_t(text[2]), uint8_t(text[3])};
}

constexpr BlockId fileMagic = MakeId("ZXST");
constexpr uint8_t majorVersion = 1;
// What the written content needs: KEYB's joystick and chFe from 1.1, MEMPTR from 1.4, the
// flag for a last instruction that wrote F from 1.5.
constexpr uint8_t minorVersionWritten = 4;
constexpr uint8_t minorVersionWithFlagsWritten = 5;
constexpr uint8_t alternateTimingsFlag = 0x01;
constexpr size_t fileHeaderSize = 8;
constexpr size_t blockHeaderSize = 8;

constexpr BlockId creatorId = MakeId("CRTR");
constexpr BlockId processorId = MakeId("Z80R");
constexpr BlockId ulaId = MakeId("SPCR");
constexpr BlockId pageId = MakeId("RAMP");
constexpr BlockId ayId = MakeId("AY\0\0");
constexpr BlockId keyboardId = MakeId("KEYB");
constexpr BlockId joystickId = MakeId("JOY\0");
constexpr BlockId ownStateId = MakeId("MRLT");

constexpr size_t creatorSize = 36;
constexpr size_t creatorNameField = 32;
// Twelve register pairs take 24 bytes, I, R, the two flip-flops and the interrupt mode 5, the
// frame T-states 4, the interrupt hold and the flags 1 each, and MEMPTR 2.
constexpr size_t processorSize = 37;
constexpr size_t ulaSize = 8;
constexpr size_t pageHeaderSize = 3;
constexpr size_t aySize = 18;
constexpr size_t keyboardSize = 5;
constexpr size_t keyboardSize10 = 4; // before the joystick field of 1.1
constexpr size_t joystickSize = 6;

constexpr uint8_t eiLastFlag = 0x01;
constexpr uint8_t haltedFlag = 0x02;
constexpr uint8_t flagsWrittenFlag = 0x04;
constexpr uint16_t pageCompressedFlag = 0x0001;

constexpr int pages16K[] = {5};
constexpr int pages48K[] = {5, 2, 0};
constexpr int pages128K[] = {0, 1, 2, 3, 4, 5, 6, 7};

// Every machine id the format defines, so that a refusal can say what the file is for.
constexpr const char* machineNames[] = {
    "16K Spectrum",      "48K Spectrum",   "Spectrum 128", "Spectrum +2",  "Spectrum +2A",
    "Spectrum +3",       "Spectrum +3e",   "Pentagon 128", "Timex TC2048", "Timex TC2068",
    "Scorpion ZS-256",   "Spectrum SE",    "Timex TS2068", "Pentagon 512", "Pentagon 1024",
    "NTSC 48K Spectrum", "Spectrum 128Ke",
};
// Ids above this are refused. machineNames is indexed by the id in the file, so its entries must
// stay in id order.
constexpr uint8_t lastSupportedMachine = uint8_t(SzxMachine::Plus3);

// What is wrong with the file, thrown to ParseSzx.
struct Fault {
    std::string what;
};

// Unwinds to ParseSzx, so the code after a failed check never runs and needs no else branch.
[[noreturn]] void Refuse(std::string what) {
    throw Fault{std::move(what)};
}

std::string Number(size_t value) {
    return std::to_string(value);
}

char Printable(uint8_t c) {
    return c >= 32 && c < 127 ? char(c) : '?';
}

// The id as text, without the NUL padding of the short ones ("AY", "JOY").
std::string BlockName(const BlockId& id) {
    // Only trailing NULs go: "JOY\0" gives "JOY", while a NUL between letters stays and prints as
    // a question mark.
    size_t length = 4;
    while (length > 0 && id[length - 1] == 0)
        --length;
    std::string name;
    for (size_t i = 0; i < length; ++i)
        name += Printable(id[i]);
    return name;
}

uint32_t DoubleWord(ByteReader& in) {
    // The low word is read in a statement of its own because the operands of | have no fixed order
    // of evaluation. Words 0x5678 and then 0x1234 give 0x12345678.
    uint32_t low = in.Word();
    return low | uint32_t(in.Word()) << 16;
}

// The blocks kept here, each allowed once.
enum KeptBlock : unsigned {
    // Each value is a separate bit, since Reader gathers them in one mask: after a CRTR and a Z80R
    // block the mask is 3. RAMP has no bit because it may repeat, once per page.
    keptCreator = 1,
    keptProcessor = 2,
    keptUla = 4,
    keptAy = 8,
    keptKeyboard = 16,
    keptJoystick = 32,
    keptOwnState = 64
};

// Fills the snapshot it refers to, one block at a time, and remembers which kinds it has met. It
// serves a single file, and a refusal can leave the snapshot half filled, which is why ParseSzx
// gives it a scratch one.
class Reader {
  public:
    Reader(uint8_t minor, SzxSnapshot& snapshot) : minor(minor), snapshot(snapshot) {}

    void Block(const BlockId& id, std::span<const uint8_t> data) {
        if (id == pageId) return Page(data);
        if (id == creatorId) return Creator(Once(id, keptCreator, data, creatorSize));
        if (id == processorId) return Processor(Once(id, keptProcessor, data, processorSize));
        if (id == ulaId) return Ula(Once(id, keptUla, data, ulaSize));
        if (id == ayId) return Ay(Once(id, keptAy, data, aySize));
        // The minimum is the 4-byte form of version 1.0, so that files without the joystick field
        // still load.
        if (id == keyboardId) return Keyboard(Once(id, keptKeyboard, data, keyboardSize10));
        if (id == joystickId) return Joystick(Once(id, keptJoystick, data, joystickSize));
        if (id == ownStateId) {
            // Called just for the duplicate check; the block may have any length, even 0, and an
            // empty one still counts as present.
            Once(id, keptOwnState, data, 0);
            snapshot.ownState.emplace(data.begin(), data.end());
            return;
        }
        // An unknown block is counted, not refused, so files with blocks for other hardware still
        // load.
        ++snapshot.skippedBlocks;
    }

    void RequireWholeMachine() const {
        if (!(kept & keptProcessor)) Refuse("it has no Z80R block (the processor's registers)");
        if (!(kept & keptUla)) Refuse("it has no SPCR block (the ULA and paging registers)");
        // A page outside this list is kept but not demanded: a 48K file needs 5, 2 and 0, and an
        // extra page 7 does no harm here.
        for (int page : SzxRequiredPages(snapshot.machine))
            if (!snapshot.pages[size_t(page)])
                Refuse("it has no RAMP block for page " + Number(size_t(page)) + ", which a " +
                       machineNames[size_t(snapshot.machine)] + " snapshot needs");
    }

  private:
    // The block's data, once it is known to be the first of its kind and long enough. Longer
    // blocks are read as far as the fields known here.
    ByteReader Once(const BlockId& id, KeptBlock block, std::span<const uint8_t> data,
                    size_t least) {
        if (kept & block) Refuse("it holds two " + BlockName(id) + " blocks");
        kept |= block;
        if (data.size() < least)
            Refuse("its " + BlockName(id) + " block is " + Number(data.size()) +
                   " bytes long, shorter than the " + Number(least) + " it needs");
        return ByteReader(data);
    }

    void Creator(ByteReader in) {
        SzxCreator& creator = snapshot.creator.emplace();
        // Takes the whole 32-byte field at once, so the version words that follow are read from
        // the right place however short the name is.
        std::span<const uint8_t> name = in.Take(creatorNameField);
        for (size_t i = 0; i < szxCreatorNameLength && name[i] != 0; ++i)
            creator.name += Printable(name[i]);
        creator.major = in.Word();
        creator.minor = in.Word();
    }

    void Processor(ByteReader in) {
        SzxProcessor& cpu = snapshot.cpu;
        // This is the order of the pairs in the file; WriteProcessor lists them in the same order,
        // and the two must change together.
        for (uint16_t* pair : {&cpu.af, &cpu.bc, &cpu.de, &cpu.hl, &cpu.altAF, &cpu.altBC,
                               &cpu.altDE, &cpu.altHL, &cpu.ix, &cpu.iy, &cpu.sp, &cpu.pc})
            *pair = in.Word();
        cpu.i = in.Byte();
        cpu.r = in.Byte();
        cpu.iff1 = in.Byte() != 0;
        cpu.iff2 = in.Byte() != 0;
        cpu.im = in.Byte();
        cpu.frameTStates = DoubleWord(in);
        cpu.intHoldTStates = in.Byte();
        const uint8_t flags = in.Byte();
        cpu.eiLast = flags & eiLastFlag;
        cpu.halted = flags & haltedFlag;
        cpu.flagsWritten = flags & flagsWrittenFlag;
        // The word is read whatever the version, but counts only from 1.4; for an older file
        // memptr becomes 0.
        const uint16_t memptr = in.Word();
        cpu.memptr = minor >= 4 ? memptr : 0;
    }

    void Ula(ByteReader in) {
        SzxUla& ula = snapshot.ula;
        ula.border = in.Byte();
        ula.port7FFD = in.Byte();
        ula.port1FFD = in.Byte();
        // The byte is taken from the block in any case, but before version 1.1 its value is
        // ignored and 0 is stored. The four reserved bytes after it are left unread.
        const uint8_t portFE = in.Byte();
        ula.portFE = minor >= 1 ? portFE : 0;
    }

    void Ay(ByteReader in) {
        SzxAy& ay = snapshot.ay.emplace();
        ay.flags = in.Byte();
        ay.selected = in.Byte();
        for (uint8_t& value : ay.registers)
            value = in.Byte();
    }

    void Keyboard(ByteReader in) {
        SzxKeyboard& keyboard = snapshot.keyboard.emplace();
        keyboard.issue2 = DoubleWord(in) & 1;
        // A 4-byte block ends before this field, which then keeps its default.
        if (in.Has(1)) keyboard.keyboardJoystick = in.Byte();
    }

    void Joystick(ByteReader in) {
        SzxJoystick& joystick = snapshot.joystick.emplace();
        joystick.kempstonPresent = DoubleWord(in) & 1;
        joystick.player1 = in.Byte();
        joystick.player2 = in.Byte();
    }

    void Page(std::span<const uint8_t> data) {
        if (data.size() < pageHeaderSize)
            Refuse("its RAMP block is " + Number(data.size()) + " bytes long, shorter than the " +
                   Number(pageHeaderSize) + " it needs");
        ByteReader in(data);
        const bool compressed = in.Word() & pageCompressedFlag;
        const size_t number = in.Byte();
        const std::string block = "its RAMP block for page " + Number(number);
        if (number >= szxPageCount)
            Refuse(block + " names a page these machines do not have (they have 0 to 7)");
        std::optional<SzxPage>& page = snapshot.pages[number];
        // A filled slot doubles as the mark that this page has already been read.
        if (page) Refuse("it holds two RAMP blocks for page " + Number(number));
        std::span<const uint8_t> stored = in.Take(in.Remaining());
        // The slot is filled before its contents are checked, because Unpack writes straight into
        // the page. If a check then fails, the whole scratch snapshot is dropped.
        page.emplace();
        if (!compressed) {
            if (stored.size() != szxPageSize)
                Refuse(block + " holds " + Number(stored.size()) + " bytes, not " +
                       Number(szxPageSize));
            std::copy(stored.begin(), stored.end(), page->begin());
            return;
        }
        std::string fault = Unpack(stored, *page);
        if (!fault.empty()) Refuse(block + " " + fault);
    }

    // Inflates a zlib stream into exactly one page; what is wrong with it, or nothing.
    static std::string Unpack(std::span<const uint8_t> stored, SzxPage& page) {
        z_stream stream{};
        if (inflateInit(&stream) != Z_OK) return "could not be unpacked for want of memory";
        stream.next_in = const_cast<Bytef*>(stored.data());
        stream.avail_in = uInt(stored.size());
        stream.next_out = page.data();
        stream.avail_out = uInt(page.size());
        // One call is enough because room for the whole page is offered at once. Anything but
        // Z_STREAM_END means that the input ran out, the page filled up or the data is bad.
        int result = inflate(&stream, Z_FINISH);
        bool overlong = false;
        // A full page does not prove the stream too long, since its end mark and checksum may
        // still be unread. Offering one more byte settles it: if that byte gets used, the stream
        // holds more than a page.
        if (result != Z_STREAM_END && stream.avail_out == 0) {
            // The page is full: the stream must end without a further byte.
            uint8_t spare;
            stream.next_out = &spare;
            stream.avail_out = 1;
            result = inflate(&stream, Z_FINISH);
            overlong = stream.avail_out == 0;
        }
        // Read before inflateEnd releases the stream. It shows up a stream that ends properly but
        // too early, such as one of 100 bytes, which zlib itself reports as a success.
        const size_t unpacked = stream.total_out;
        inflateEnd(&stream);
        if (overlong) return "unpacks to more than " + Number(szxPageSize) + " bytes";
        if (result == Z_STREAM_END) {
            if (unpacked == szxPageSize) return "";
            return "unpacks to " + Number(unpacked) + " bytes, not " + Number(szxPageSize);
        }
        // Lack of room has been ruled out above, so this result can only mean that the input ran
        // out.
        if (result == Z_BUF_ERROR) return "ends inside its compressed data";
        if (result == Z_MEM_ERROR) return "could not be unpacked for want of memory";
        return "holds damaged compressed data";
    }

    uint8_t minor;
    SzxSnapshot& snapshot;
    unsigned kept = 0;
};

void Parse(std::span<const uint8_t> file, SzxSnapshot& snapshot) {
    // Comes first, because the mark and bytes 4 to 7 are read below without further checks.
    if (file.size() < fileHeaderSize)
        Refuse("the file is " + Number(file.size()) + " bytes long, too short for a ZX-State " +
               "header");
    if (!std::equal(fileMagic.begin(), fileMagic.end(), file.begin()))
        Refuse("it does not begin with the ZX-State mark ZXST");
    const uint8_t major = file[4], minor = file[5], machine = file[6];
    if (major != majorVersion)
        Refuse("it is ZX-State version " + Number(major) + "." + Number(minor) +
               ", and only version 1 can be read");
    if (machine > lastSupportedMachine) {
        // Machine 7 is reported as "a Pentagon 128 (machine 7)", while an id beyond the table,
        // such as 200, is just "machine 200".
        std::string name =
            machine < std::size(machineNames)
                ? std::string("a ") + machineNames[machine] + " (machine " + Number(machine) + ")"
                : "machine " + Number(machine);
        Refuse("it is a snapshot of " + name + ", which Mirelt does not emulate");
    }
    snapshot.machine = SzxMachine(machine);
    snapshot.alternateTimings = file[7] & alternateTimingsFlag;

    Reader reader(minor, snapshot);
    ByteReader in(file.subspan(fileHeaderSize));
    while (in.Remaining() > 0) {
        // The position counts from the end of the file header, so the header is added back to give
        // an offset in the file. After a first block of 37 bytes, the next is at 8 + 8 + 37 = 53.
        const size_t offset = fileHeaderSize + in.Position();
        if (!in.Has(blockHeaderSize))
            Refuse("the file ends inside the header of the block at offset " + Number(offset));
        BlockId id;
        for (uint8_t& c : id)
            c = in.Byte();
        const uint32_t size = DoubleWord(in);
        // The claimed size must fit in what remains before Take is asked for that many bytes.
        if (size > in.Remaining())
            Refuse("its " + BlockName(id) + " block at offset " + Number(offset) + " claims " +
                   Number(size) + " bytes, but only " + Number(in.Remaining()) + " follow");
        // Take moves past the whole block, so fields that a handler leaves unread cannot shift the
        // start of the next block.
        reader.Block(id, in.Take(size));
    }
    reader.RequireWholeMachine();
}

// Appends to the caller's vector, low byte first. Nothing compares the size given to Begin with
// the bytes that follow it, so each Write function has to keep the two equal; otherwise a reader
// would look for the next block in the wrong place.
class Writer {
  public:
    explicit Writer(std::vector<uint8_t>& out) : out(out) {}

    // Starts a block of the given size; the caller appends exactly that many bytes.
    void Begin(const BlockId& id, size_t size) {
        out.insert(out.end(), id.begin(), id.end());
        DoubleWord(uint32_t(size));
    }
    void Byte(uint8_t value) { out.push_back(value); }
    void Word(uint16_t value) {
        Byte(uint8_t(value));
        Byte(uint8_t(value >> 8));
    }
    void DoubleWord(uint32_t value) {
        Word(uint16_t(value));
        Word(uint16_t(value >> 16));
    }
    void Bytes(std::span<const uint8_t> bytes) {
        out.insert(out.end(), bytes.begin(), bytes.end());
    }

  private:
    std::vector<uint8_t>& out;
};

void WriteCreator(Writer& w, const SzxCreator& creator) {
    w.Begin(creatorId, creatorSize);
    const size_t length = std::min(creator.name.size(), szxCreatorNameLength);
    // The name is cut at szxCreatorNameLength and padded with NULs to 32 bytes; the two version
    // words bring the block to 36.
    for (size_t i = 0; i < creatorNameField; ++i)
        w.Byte(i < length ? uint8_t(Printable(uint8_t(creator.name[i]))) : 0);
    w.Word(creator.major);
    w.Word(creator.minor);
}

void WriteProcessor(Writer& w, const SzxProcessor& cpu) {
    w.Begin(processorId, processorSize);
    for (uint16_t pair : {cpu.af, cpu.bc, cpu.de, cpu.hl, cpu.altAF, cpu.altBC, cpu.altDE,
                          cpu.altHL, cpu.ix, cpu.iy, cpu.sp, cpu.pc})
        w.Word(pair);
    w.Byte(cpu.i);
    w.Byte(cpu.r);
    w.Byte(cpu.iff1);
    w.Byte(cpu.iff2);
    w.Byte(cpu.im);
    w.DoubleWord(cpu.frameTStates);
    w.Byte(cpu.intHoldTStates);
    // A halted processor alone gives 2; eiLast together with flagsWritten gives 1 + 4 = 5.
    w.Byte((cpu.eiLast ? eiLastFlag : 0) | (cpu.halted ? haltedFlag : 0) |
           (cpu.flagsWritten ? flagsWrittenFlag : 0));
    w.Word(cpu.memptr);
}

void WriteUla(Writer& w, const SzxUla& ula) {
    w.Begin(ulaId, ulaSize);
    for (uint8_t value : {ula.border, ula.port7FFD, ula.port1FFD, ula.portFE})
        w.Byte(value);
    w.DoubleWord(0); // reserved
}

void WritePage(Writer& w, int number, const SzxPage& page, std::vector<uint8_t>& packed) {
    // Starts as the capacity of the buffer, and compress() replaces it with the packed length, so
    // it must be set afresh for each page.
    uLongf packedSize = uLongf(packed.size());
    // Only a lack of memory makes compress() fail with room for compressBound() bytes.
    if (compress(packed.data(), &packedSize, page.data(), uLong(page.size())) != Z_OK)
        throw std::bad_alloc();
    w.Begin(pageId, pageHeaderSize + packedSize);
    w.Word(pageCompressedFlag);
    w.Byte(uint8_t(number));
    // The buffer is shared by all the pages and may still hold the tail of a longer one, so only
    // the packed part is written.
    w.Bytes(std::span(packed).first(packedSize));
}

void WriteAy(Writer& w, const SzxAy& ay) {
    w.Begin(ayId, aySize);
    w.Byte(ay.flags);
    w.Byte(ay.selected);
    // To match aySize the registers must come to 16 bytes, after the 2 written above.
    w.Bytes(ay.registers);
}

void WriteKeyboard(Writer& w, const SzxKeyboard& keyboard) {
    w.Begin(keyboardId, keyboardSize);
    w.DoubleWord(keyboard.issue2 ? 1 : 0);
    w.Byte(keyboard.keyboardJoystick);
}

void WriteJoystick(Writer& w, const SzxJoystick& joystick) {
    w.Begin(joystickId, joystickSize);
    w.DoubleWord(joystick.kempstonPresent ? 1 : 0);
    w.Byte(joystick.player1);
    w.Byte(joystick.player2);
}

} // namespace

// The spans refer to constant arrays, so they stay valid. The default covers the 128K machines;
// Parse has already refused ids above the last supported one.
std::span<const int> SzxRequiredPages(SzxMachine machine) {
    switch (machine) {
    case SzxMachine::Spectrum16K: return pages16K;
    case SzxMachine::Spectrum48K: return pages48K;
    default: return pages128K;
    }
}

bool ParseSzx(std::span<const uint8_t> file, SzxSnapshot& snapshot, std::string& reason) {
    // Parsing into a separate snapshot leaves the caller's untouched when the file is refused.
    // Only Fault is turned into a reason; running out of memory still reaches the caller as an
    // exception.
    auto parsed = std::make_unique<SzxSnapshot>();
    try {
        Parse(file, *parsed);
    } catch (const Fault& fault) {
        reason = fault.what;
        return false;
    }
    snapshot = std::move(*parsed);
    return true;
}

// Writes the blocks for whatever the snapshot holds. Pages that are absent are left out without
// complaint, so the caller must supply those SzxRequiredPages lists, or ParseSzx will refuse the
// result. Throws std::bad_alloc when memory runs out.
std::vector<uint8_t> WriteSzx(const SzxSnapshot& s) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> packed(compressBound(szxPageSize));
    // Allows for pages that do not shrink at all. The 256 bytes cover the 158 of the six
    // fixed-size blocks and 3 more for each of 8 pages, 182 in all; a large ownState merely makes
    // the vector grow.
    out.reserve(fileHeaderSize + szxPageCount * (blockHeaderSize + packed.size()) + 256);
    out.insert(out.end(), fileMagic.begin(), fileMagic.end());
    out.push_back(majorVersion);
    // The higher version is claimed only when its flag is in use, so other files stay at 1.4.
    out.push_back(s.cpu.flagsWritten ? minorVersionWithFlagsWritten : minorVersionWritten);
    out.push_back(uint8_t(s.machine));
    out.push_back(s.alternateTimings ? alternateTimingsFlag : 0);
    Writer w(out);
    if (s.creator) WriteCreator(w, *s.creator);
    WriteProcessor(w, s.cpu);
    WriteUla(w, s.ula);
    for (int number = 0; number < szxPageCount; ++number)
        if (s.pages[size_t(number)]) WritePage(w, number, *s.pages[size_t(number)], packed);
    if (s.ay) WriteAy(w, *s.ay);
    if (s.keyboard) WriteKeyboard(w, *s.keyboard);
    if (s.joystick) WriteJoystick(w, *s.joystick);
    if (s.ownState) {
        w.Begin(ownStateId, s.ownState->size());
        w.Bytes(*s.ownState);
    }
    return out;
}
