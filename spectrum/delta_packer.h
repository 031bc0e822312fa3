#pragma once
// Deltas squeezed further with zlib at its fastest level: the runs of changed bytes in a
// busy frame (a scroll, a redraw) still repeat one another. Each side keeps its zlib stream
// from one delta to the next, so packing allocates nothing after the first.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

class DeltaPacker {
  public:
    DeltaPacker();
    ~DeltaPacker();
    DeltaPacker(DeltaPacker&&) noexcept;
    DeltaPacker& operator=(DeltaPacker&&) noexcept;

    // What zlib's two streams take, by its own formulas for the window and level used.
    static constexpr size_t workingBytes = (size_t(1) << 17) + (size_t(1) << 17) + (1 << 15) + 8192;
    // Packs `delta` into `packed` and returns the length; 0 when packing would not make it
    // smaller (the delta is then kept as it is).
    size_t Pack(std::span<const uint8_t> delta, std::span<uint8_t> packed);
    // Unpacks into exactly `delta.size()` bytes; false when the packed bytes do not give them.
    bool Unpack(std::span<const uint8_t> packed, std::span<uint8_t> delta);

  private:
    struct Streams;
    std::unique_ptr<Streams> streams;
};
