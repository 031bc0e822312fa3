/*
 * Turns the live machine's extra state into a versioned byte block and back. The field lists below
 * are the single description of the layout: writing, reading and applying each expand them, so
 * their order cannot drift apart. Reading fills a separate Machine through a bounds-checked
 * cursor, then Check compares the values with the model's ranges; any failure is thrown and
 * becomes the reason text. ApplyOwnState checks nothing itself, so it must only be given a Machine
 * that ReadOwnState filled, accepted and reported as known. It also reads the live frame counter,
 * which must already be set from the format's own blocks.
 */
#include "snapshots/szx_own_state.h"

#include "machine/memory.h"
#include "processor/clock.h"
#include "processor/registers.h"
#include "sound/ay.h"
#include "sound/beeper.h"
#include "sound/sampling.h"
#include "spectrum/models.h"

#include <zlib.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <new>
#include <type_traits>

namespace {

// The block's first byte. ReadOwnState compares it for equality, so after a raise the blocks with
// the old number are passed over rather than misread.
constexpr uint8_t ownStateVersion = 1;
// Stands for a beeper that has not changed yet. It is kept apart from the arithmetic at each step,
// since subtracting a positive time from the lowest int64_t would overflow.
constexpr int64_t never = std::numeric_limits<int64_t>::min();

// The fields kept as they are, in the block's order. Whoever adds state to a device the format
// has no block for adds it here (and raises the version when the layout changes).
#define OWN_STATE_FIELDS(F)                                                                        \
    F(cpu.rLow)                                                                                    \
    F(cpu.index)                                                                                   \
    F(cpu.q)                                                                                       \
    F(cpu.flagsWritten)                                                                            \
    F(frameClock.frameCounter)                                                                     \
    F(paging.slotBank)                                                                             \
    F(paging.screenBank)                                                                           \
    F(paging.enabled)                                                                              \
    F(ula.drawnTstate)                                                                             \
    F(ula.marksAfterFetch)                                                                         \
    F(ula.frameStale)                                                                              \
    F(ula.borderSettled)                                                                           \
    F(ula.borderChanged)                                                                           \
    F(ula.blitWhole)                                                                               \
    F(ula.blitLeft)                                                                                \
    F(ula.blitTop)                                                                                 \
    F(ula.blitRight)                                                                               \
    F(ula.blitBottom)                                                                              \
    F(screen.flashInverted)                                                                        \
    F(beeper.level)                                                                                \
    F(beeper.levelBefore)                                                                          \
    F(ay.toneCount)                                                                                \
    F(ay.toneOutput)                                                                               \
    F(ay.channelLevel)                                                                             \
    F(ay.noiseCount)                                                                               \
    F(ay.noiseOutput)                                                                              \
    F(ay.mixMask)                                                                                  \
    F(ay.noiseRandomState)                                                                         \
    F(ay.envCount)                                                                                 \
    F(ay.envPosition)                                                                              \
    F(ay.envAttack)                                                                                \
    F(ay.envHolding)                                                                               \
    F(ay.envLevel)                                                                                 \
    F(sampling.frameSampleCount)                                                                   \
    F(sampling.tickCalls)                                                                          \
    F(sampling.sampleTstates)                                                                      \
    F(sampling.handedPhase)                                                                        \
    F(sampling.ayShareCount)

// Applied by ApplyOwnState in their own way: the AY's registers through the chip's register
// writes, the frame counter taken to the point of the frame the machine is at. The machine's
// T-states count on through a load (the tape in the deck follows them), so the beeper's last
// change is kept as T-states from the present (changeTstate of the value ReadOwnState fills).
#define OWN_STATE_APPLIED_FIELDS(F)                                                                \
    F(ay.registers)                                                                                \
    F(ay.selected)                                                                                 \
    F(frameClock.tstateCounter)

// Large and mostly alike: zlib-compressed, after a 32-bit length.
#define OWN_STATE_PACKED_FIELDS(F)                                                                 \
    F(ula.frame)                                                                                   \
    F(screen.pixelBuffer)                                                                          \
    F(sampling.frameSamples)                                                                       \
    F(sampling.frameAyShares)

// Thrown from any depth of the nested field reads and caught in ReadOwnState, so the readers need
// no status to pass back.
struct Fault {
    std::string what;
};

// Callers pass only the end of the sentence, such as "ends before its last field". It does not
// return, so the code after a call can rely on the condition it tested.
[[noreturn]] void Refuse(const std::string& what) {
    throw Fault{"its MRLT block (Mirelt's own state) " + what};
}

// Appends to a vector it does not own, which must outlive it. The encoding follows from each
// field's C++ type, so widening a device's field from 32 to 64 bits changes the layout and calls
// for a new version number.
class Out {
  public:
    explicit Out(std::vector<uint8_t>& bytes) : bytes(bytes) {}

    template <class T> void operator()(const T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            bytes.push_back(value ? 1 : 0);
        } else if constexpr (std::is_integral_v<T>) {
            // Lowest byte first on any host: 0x1234 in 16 bits gives 34 12. A negative value is
            // sign-extended and then cut to its own width, so -2 in 32 bits gives FE FF FF FF.
            for (size_t i = 0; i < sizeof(T); ++i)
                bytes.push_back(uint8_t(uint64_t(value) >> 8 * i));
        } else {
            // Arrays go element by element with no count before them, so their dimensions are part
            // of the layout too. Nested arrays recurse down to the integers.
            for (const auto& element : value)
                (*this)(element);
        }
    }

    // The length stored is that of the compressed data. The raw size N is not stored; the reader
    // takes it from its own array type.
    template <size_t N> void Packed(const std::array<uint8_t, N>& raw) {
        uLongf size = compressBound(uLong(N));
        std::vector<uint8_t> packed(size);
        // With room for compressBound() bytes only a lack of memory makes compress() fail.
        if (compress(packed.data(), &size, raw.data(), uLong(N)) != Z_OK) throw std::bad_alloc();
        (*this)(uint32_t(size));
        // compress() took size as the room available and left the length used in it, so only that
        // much of the buffer is copied.
        bytes.insert(bytes.end(), packed.begin(), packed.begin() + std::ptrdiff_t(size));
    }

  private:
    std::vector<uint8_t>& bytes;
};

// The mirror of Out: the same types in the same order take back the same bytes. A refusal can come
// halfway through, leaving earlier fields already overwritten, so the target must not be the live
// machine.
class In {
  public:
    explicit In(std::span<const uint8_t> bytes) : bytes(bytes) {}

    template <class T> void operator()(T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            const uint8_t byte = Take(1)[0];
            // Tested here because once the byte is a bool, Check could no longer tell a 7 from a
            // 1.
            if (byte > 1) Refuse("holds a flag of " + std::to_string(byte) + ", not 0 or 1");
            value = byte == 1;
        } else if constexpr (std::is_integral_v<T>) {
            std::span<const uint8_t> field = Take(sizeof(T));
            uint64_t bits = 0;
            for (size_t i = 0; i < sizeof(T); ++i)
                bits |= uint64_t(field[i]) << 8 * i;
            // Narrowing brings the sign back: FE FF FF FF read into an int32_t is -2 again.
            value = T(bits);
        } else {
            for (auto& element : value)
                (*this)(element);
        }
    }

    // uncompress() is given N as the room, so data that would expand beyond the array fails
    // instead of overrunning it. Data that expands to less succeeds with a smaller unpacked, which
    // is why that is compared as well.
    template <size_t N> void Packed(std::array<uint8_t, N>& raw) {
        uint32_t size = 0;
        (*this)(size);
        std::span<const uint8_t> packed = Take(size);
        uLongf unpacked = uLongf(N);
        if (uncompress(raw.data(), &unpacked, packed.data(), uLong(packed.size())) != Z_OK ||
            unpacked != N)
            Refuse("holds damaged compressed data");
    }

    // Cannot wrap below zero, as Take moves position only after finding that many bytes left.
    size_t Left() const { return bytes.size() - position; }

  private:
    // Each read passes through here, so this is the one bounds check. Comparing count with what is
    // left avoids a sum that could overflow on a huge stored length. The span returned points into
    // the block and is not a copy.
    std::span<const uint8_t> Take(size_t count) {
        if (Left() < count) Refuse("ends before its last field");
        std::span<const uint8_t> taken = bytes.subspan(position, count);
        position += count;
        return taken;
    }

    std::span<const uint8_t> bytes;
    size_t position = 0;
};

// The field's name is a plain pointer and the text is built only on failure, which matters because
// this runs for each pixel of two pictures.
void Require(bool sound, const char* field, int64_t value) {
    if (!sound)
        Refuse("gives " + std::string(field) + " as " + std::to_string(value) +
               ", which the machine cannot run with");
}

// Built-in arrays cannot be assigned with =, so they are copied by element; std::array and single
// values can. Both sides share the type T, so their lengths agree.
template <class T> void Assign(T& to, const T& from) {
    if constexpr (std::is_array_v<T>)
        std::copy(std::begin(from), std::end(from), std::begin(to));
    else
        to = from;
}

// Both ends are included. The 64-bit parameters let narrower fields be compared without losing
// bits.
bool Within(int64_t value, int64_t least, int64_t most) {
    return value >= least && value <= most;
}

// Every value the machine uses as an index or a count, in the range the devices keep it in;
// the rest can hold anything.
void Check(const Machine& own, const ModelFacts& row) {
    const int32_t perFrame = row.tstatesPerFrame;
    // Between two frames the counter stands near minus a frame (less the interrupt's own
    // T-states in the simplified machine, and a frame of the model before when one was just
    // selected); at a frame's end (a save from a menu) the last instruction may have run past
    // zero. Anything further is no frame the machine runs.
    constexpr int32_t overrun = 256;
    // With a frame of 69888 T-states this admits -279552 to 256.
    Require(Within(own.frameClock.tstateCounter, -4 * perFrame, overrun),
            "the frame's T-state counter", own.frameClock.tstateCounter);
    const auto& slots = own.paging.slotBank;
    // Entry 4 must repeat entry 0. Either fault reports entry 0, so the number in the message may
    // itself be in range.
    Require(slots[0] < 12 && slots[4] == slots[0], "the bank at 0x0000", slots[0]);
    for (int slot = 1; slot < 4; ++slot)
        Require(slots[slot] < firstROMBank, "a RAM bank", slots[slot]);
    Require(own.paging.screenBank == 5 || own.paging.screenBank == 7, "the screen's bank",
            own.paging.screenBank);

    // The T-state just past the last line of the frame. The bound below includes it, so a frame
    // drawn to its end passes.
    const int32_t frameEnd =
        UlaFrameOrigin(row.ulaTiming) + ulaFrameHeight * row.ulaTiming.lineTstates;
    Require(Within(own.ula.drawnTstate, 0, frameEnd), "the ULA's drawn T-state",
            own.ula.drawnTstate);
    const Ula& u = own.ula;
    // Edges may equal the width or height, as right and bottom can lie one past the last pixel.
    // When left is not below right the rectangle is empty and the order of top and bottom is not
    // judged: left 10, right 0 passes with top 9, bottom 3. The message gives the left edge
    // whichever edge failed.
    Require(Within(u.blitLeft, 0, ulaFrameWidth) && Within(u.blitRight, 0, ulaFrameWidth) &&
                Within(u.blitTop, 0, ulaFrameHeight) && Within(u.blitBottom, 0, ulaFrameHeight) &&
                (u.blitLeft >= u.blitRight || u.blitTop <= u.blitBottom),
            "the picture's changed rectangle", u.blitLeft);
    for (uint8_t colour : u.frame)
        Require(colour < 16, "a colour of the ULA's frame", colour);
    for (uint8_t colour : own.screen.pixelBuffer)
        Require(colour < 16, "a colour of the picture", colour);

    const AY& a = own.ay;
    for (int32_t value : a.registers)
        Require(Within(value, 0, 255), "an AY register", value);
    Require(Within(a.selected, 0, 15), "the AY's chosen register", a.selected);
    // Longer than the longest period a register can set and the block kept ahead: a count
    // must run out. 0 is a chip not yet set up.
    constexpr int32_t longestCount = 1 << 28;
    for (int32_t count : a.toneCount)
        Require(Within(count, 0, longestCount), "a tone counter", count);
    Require(Within(a.noiseCount, 0, longestCount), "the noise counter", a.noiseCount);
    Require(Within(a.envCount, 0, longestCount), "the envelope counter", a.envCount);
    Require(a.noiseOutput == 0 || a.noiseOutput == 255, "the noise output", a.noiseOutput);
    Require(Within(a.mixMask, 0, 255), "the AY's mixer", a.mixMask);
    Require(Within(a.envPosition, 0, 31), "the envelope's step", a.envPosition);
    Require(a.envAttack == 0 || a.envAttack == 31, "the envelope's direction", a.envAttack);
    Require(Within(a.envLevel, 0, 63), "the envelope's level", a.envLevel);
    for (int32_t level : a.channelLevel)
        Require(Within(level, 0, 63), "a channel's level", level);

    const Beeper& b = own.beeper;
    Require(Within(b.level, 0, 255) && Within(b.levelBefore, 0, 255), "the beeper's level",
            b.level);
    // Never, or within a day of the machine's time either way.
    constexpr int64_t day = int64_t(3500000) * 86400;
    // A day is 302400000000 T-states at 3.5 MHz. The value is relative to the moment of saving,
    // and the limit keeps the sum with the present time in ApplyOwnState far from overflow.
    Require(b.changeTstate == never || Within(b.changeTstate, -day, day),
            "the beeper's last change", b.changeTstate);

    const Sampling& s = own.sampling;
    // This is a count of entries filled, so it may equal the array's size when the buffer is full.
    Require(Within(s.frameSampleCount, 0, int32_t(s.frameSamples.size())),
            "the samples of the frame", s.frameSampleCount);
    Require(Within(s.tickCalls, 0, 799), "the sound's block position", s.tickCalls);
    Require(Within(s.ayShareCount, 0, ayShareCapacity), "the AY shares of the frame",
            s.ayShareCount);
    // A remainder toward the next sample has to stay below one whole sample, whose length depends
    // on the model.
    Require(Within(s.sampleTstates, 0, row.tstatesPerSample - 1) &&
                Within(s.handedPhase, 0, row.tstatesPerSample - 1),
            "the T-states toward the next sample", s.sampleTstates);
}

} // namespace

std::vector<uint8_t> WriteOwnState() {
    std::vector<uint8_t> bytes{ownStateVersion};
    Out out(bytes);
// The bare names in the lists resolve to the live globals here, while reading puts own. before the
// same names.
#define WRITE_FIELD(field) out(field);
#define WRITE_PACKED(field) out.Packed(field);
    OWN_STATE_FIELDS(WRITE_FIELD)
    OWN_STATE_APPLIED_FIELDS(WRITE_FIELD)
    out(beeper.changeTstate == never ? never : beeper.changeTstate - MachineTstates());
    OWN_STATE_PACKED_FIELDS(WRITE_PACKED)
#undef WRITE_FIELD
#undef WRITE_PACKED
    return bytes;
}

// An empty block counts as an unknown version. On false, own may be partly filled and known is
// still true, so the caller has to go by the result first and discard own.
bool ReadOwnState(std::span<const uint8_t> block, Model model, Machine& own, bool& known,
                  std::string& reason) {
    known = !block.empty() && block[0] == ownStateVersion;
    if (!known) return true;
    try {
        In in(block.subspan(1));
#define READ_FIELD(field) in(own.field);
#define READ_PACKED(field) in.Packed(own.field);
        OWN_STATE_FIELDS(READ_FIELD)
        OWN_STATE_APPLIED_FIELDS(READ_FIELD)
        in(own.beeper.changeTstate);
        // The block must end exactly after these; leftover bytes are refused below, as they mean
        // the layout is not the one read here.
        OWN_STATE_PACKED_FIELDS(READ_PACKED)
#undef READ_FIELD
#undef READ_PACKED
        if (in.Left() > 0)
            Refuse("has " + std::to_string(in.Left()) + " bytes past its last field");
        // Runs last because it needs all fields in place, and takes the ranges from the model the
        // file selects, which may differ from the one now running.
        Check(own, *FactsOf(model));
    } catch (const Fault& fault) {
        reason = fault.what;
        return false;
    }
    return true;
}

// Copies only the listed fields, since the rest of own was not filled from the block.
void ApplyOwnState(const Machine& own) {
    // The registers must come before the field copies: a write to register 13 restarts the
    // envelope and would undo the envelope position and counters restored below.
    for (int32_t reg = 0; reg < 16; ++reg)
        AYWriteRegister(reg, own.ay.registers[size_t(reg)]);
    ay.selected = own.ay.selected;
#define APPLY_FIELD(field) Assign(field, own.field);
    // These replace what the format's blocks have just set, such as the slot banks and the
    // beeper's levels.
    OWN_STATE_FIELDS(APPLY_FIELD)
    OWN_STATE_PACKED_FIELDS(APPLY_FIELD)
#undef APPLY_FIELD
    // Saved between two frames and loaded at a frame's end (from a menu), or the other way
    // round: the counter is taken to the same point of the frame the machine now runs.
    int32_t counter = own.frameClock.tstateCounter;
    // A counter of zero or more means a frame has ended and the next has not begun.
    const bool savedAtFrameEnd = counter >= 0, loadedAtFrameEnd = frameClock.tstateCounter >= 0;
    // With 69888 T-states a frame, a save at 20 loaded between frames becomes 20 - 69888 = -69868;
    // the other way round, -69868 becomes 20.
    if (savedAtFrameEnd != loadedAtFrameEnd)
        counter += savedAtFrameEnd ? -frameClock.tstatesPerFrame : frameClock.tstatesPerFrame;
    // Taken before the base and counter change. The base is then chosen so that base plus counter
    // is still this time: at 1000000 with a counter of -69868, the base becomes 1069868.
    const int64_t now = MachineTstates();
    frameClock.tstateFrameBase = now - counter;
    frameClock.tstateCounter = counter;
    // A change 500 T-states before the save was stored as -500 and lands 500 T-states before the
    // present.
    beeper.changeTstate = own.beeper.changeTstate == never ? never : now + own.beeper.changeTstate;
}
