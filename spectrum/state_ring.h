#pragma once
// The machine's recent past as a stack of captured states that forgets from the bottom: the
// newest state in full, each older one as the delta back from the state after it. Stepping
// back undoes the newest delta; with the budget of bytes or states full, the oldest states go
// first. The deltas sit in blocks taken once and used over and over, so a capture allocates
// nothing once the ring has grown to its size.
#include "spectrum/delta_packer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class StateRing {
  public:
    // At most `budgetBytes` held (the newest state and the blocks of deltas) and at most
    // `mostStates` states, the newest included.
    StateRing(size_t budgetBytes, size_t mostStates);

    // The state becomes the newest. One of another size than the ring's starts it afresh.
    void Push(std::span<const uint8_t> state);
    // The state before the newest becomes the newest; false when the newest is the oldest kept.
    bool StepBack();
    // Forgets every state.
    void Clear();

    std::span<const uint8_t> Newest() const { return newest; }
    size_t States() const;
    // What the ring holds now: the newest state and the blocks it has taken.
    size_t BytesHeld() const;
    // The deltas alone as kept, without the room left in their blocks.
    size_t DeltaBytes() const { return deltaBytes; }

  private:
    struct Delta {
        uint32_t block;
        uint32_t offset;
        uint32_t size;
        uint32_t unpackedSize; // the same as size for a delta kept as it is
    };
    struct Block {
        std::unique_ptr<uint8_t[]> bytes;
        size_t used = 0;
        uint32_t deltas = 0;
    };
    void Start(size_t stateSize);
    void ForgetOldest();
    // A block with room for `size` more bytes, forgetting the oldest states while the budget
    // leaves no other.
    uint32_t BlockWithRoom(size_t size);
    void ReleaseBlock(uint32_t block);
    Delta& DeltaAt(size_t fromOldest);
    // The newest state, the scratch space and zlib's streams.
    size_t FixedBytes() const;

    size_t budgetBytes;
    size_t mostStates;
    size_t blockSize = 0;
    std::vector<uint8_t> newest;
    std::vector<uint8_t> scratch; // the next delta, before it has a place
    std::vector<uint8_t> packed;  // and its packed form
    DeltaPacker packer;
    std::vector<Delta> deltas; // a ring: `oldest` is the oldest delta, `deltaCount` of them
    size_t oldest = 0;
    size_t deltaCount = 0;
    size_t deltaBytes = 0;
    std::vector<Block> blocks;
    std::vector<uint32_t> freeBlocks;
    uint32_t writing = 0; // the block the next delta goes into when it has room
    bool haveWriting = false;
    bool holding = false; // the newest state is one
};
