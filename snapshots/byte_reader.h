/*
 * Walks a cursor over borrowed bytes that must outlive the reader and the spans it hands out; the
 * reads themselves check no bounds.
 */
#pragma once
// Little-endian reading from a file image held in memory; callers check Has() first.
#include <cstddef>
#include <cstdint>
#include <span>

class ByteReader {
  public:
    explicit ByteReader(std::span<const uint8_t> bytes) : data(bytes) {}
    // Subtracting keeps a huge count from overflowing, as long as position stays within the data.
    bool Has(size_t count) const { return data.size() - position >= count; }
    size_t Remaining() const { return data.size() - position; }
    size_t Position() const { return position; }
    uint8_t Byte() { return data[position++]; }
    uint16_t Word() {
        uint16_t low = Byte();
        return uint16_t(low | Byte() << 8);
    }
    std::span<const uint8_t> Take(size_t count) {
        auto taken = data.subspan(position, count);
        position += count;
        return taken;
    }
    void Skip(size_t count) { position += count; }

  private:
    std::span<const uint8_t> data;
    size_t position = 0;
};
