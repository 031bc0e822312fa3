/*
 * Keeps the newest state whole and the way back as a ring of records pointing into shared blocks.
 * Push encodes the change, packs it where that succeeds and appends it to the block being written;
 * StepBack takes the last record off that block's end, while ForgetOldest works from the other end
 * of the ring. A block's room at the front comes back only once its last delta goes.
 */
#include "spectrum/state_ring.h"

#include "spectrum/state_delta.h"

#include <algorithm>
#include <cstring>

namespace {
// The cap counts from a budget of 16 MiB up; 8 MiB gives blocks of 512 KiB, unless the largest
// delta needs more.
constexpr size_t largestBlock = size_t(1) << 20;
}

StateRing::StateRing(size_t budgetBytes, size_t mostStates)
    : budgetBytes(budgetBytes), mostStates(std::max<size_t>(mostStates, 1)) {}

void StateRing::Start(size_t stateSize) {
    newest.assign(stateSize, 0);
    scratch.assign(LargestDeltaSize(stateSize), 0);
    packed.assign(scratch.size(), 0);
    // Blocks small enough for a small budget to hold several, and each large enough for any
    // delta.
    blockSize = std::max(scratch.size(), std::min(largestBlock, budgetBytes / 16));
    blocks.clear();
    freeBlocks.clear();
    deltas.assign(mostStates, Delta{});
    oldest = deltaCount = deltaBytes = 0;
    haveWriting = false;
    holding = false;
}

void StateRing::Clear() {
    // The block being written may hold no delta and still not be free. Blocks already free are
    // skipped, or they would be listed twice.
    for (uint32_t block = 0; block < blocks.size(); ++block)
        if (blocks[block].deltas > 0 || (haveWriting && block == writing)) ReleaseBlock(block);
    oldest = deltaCount = deltaBytes = 0;
    haveWriting = false;
    holding = false;
}

size_t StateRing::States() const {
    return holding ? deltaCount + 1 : 0;
}

size_t StateRing::BytesHeld() const {
    return FixedBytes() + blocks.size() * blockSize;
}

size_t StateRing::FixedBytes() const {
    return newest.size() + scratch.size() + packed.size() + DeltaPacker::workingBytes;
}

StateRing::Delta& StateRing::DeltaAt(size_t fromOldest) {
    // With 5 slots and oldest at 3, the delta 3 places after the oldest is in slot 1.
    return deltas[(oldest + fromOldest) % deltas.size()];
}

void StateRing::Push(std::span<const uint8_t> state) {
    if (state.size() != newest.size() || scratch.empty()) Start(state.size());
    if (!holding) {
        std::copy(state.begin(), state.end(), newest.begin());
        holding = true;
        return;
    }
    // This also brings newest up to date, so the early return for a single state loses nothing.
    const size_t unpackedSize = EncodeDelta(state, newest, scratch);
    if (deltaCount + 1 >= mostStates) ForgetOldest();
    if (mostStates == 1) return;
    const size_t packedSize = packer.Pack({scratch.data(), unpackedSize}, packed);
    const size_t size = packedSize > 0 ? packedSize : unpackedSize;
    const uint32_t block = BlockWithRoom(size);
    // Taken only now, as BlockWithRoom may grow the vector and move its blocks. It may also forget
    // deltas, so deltaCount is read after it too.
    Block& into = blocks[block];
    std::memcpy(into.bytes.get() + into.used, packedSize > 0 ? packed.data() : scratch.data(),
                size);
    DeltaAt(deltaCount) = Delta{block, uint32_t(into.used), uint32_t(size), uint32_t(unpackedSize)};
    ++deltaCount;
    deltaBytes += size;
    into.used += size;
    ++into.deltas;
}

bool StateRing::StepBack() {
    if (deltaCount == 0) return false;
    const Delta delta = DeltaAt(deltaCount - 1);
    Block& from = blocks[delta.block];
    const std::span<const uint8_t> kept{from.bytes.get() + delta.offset, delta.size};
    if (delta.size == delta.unpackedSize) {
        ApplyDelta(kept, newest);
    } else {
        const std::span<uint8_t> unpacked{scratch.data(), delta.unpackedSize};
        if (packer.Unpack(kept, unpacked)) ApplyDelta(unpacked, newest);
    }
    --deltaCount;
    deltaBytes -= delta.size;
    // The newest delta is the last in its block, so its offset is where the next one can go.
    from.used = delta.offset;
    if (--from.deltas > 0) return true;
    if (deltaCount == 0) {
        from.used = 0;
    } else {
        // The delta before it ends the block it is in: writing goes on there.
        ReleaseBlock(delta.block);
        writing = DeltaAt(deltaCount - 1).block;
        haveWriting = true;
    }
    return true;
}

void StateRing::ForgetOldest() {
    if (deltaCount == 0) return;
    const Delta delta = DeltaAt(0);
    oldest = (oldest + 1) % deltas.size();
    --deltaCount;
    deltaBytes -= delta.size;
    Block& from = blocks[delta.block];
    if (--from.deltas > 0) return;
    if (delta.block == writing)
        from.used = 0;
    else
        ReleaseBlock(delta.block);
}

void StateRing::ReleaseBlock(uint32_t block) {
    blocks[block].used = 0;
    blocks[block].deltas = 0;
    if (haveWriting && block == writing) haveWriting = false;
    freeBlocks.push_back(block);
}

uint32_t StateRing::BlockWithRoom(size_t size) {
    if (haveWriting && blocks[writing].used + size <= blockSize) return writing;
    const size_t fixedBytes = FixedBytes();
    // Two blocks at the least, however small the budget, so that filling one costs only the deltas
    // in the other.
    const size_t mostBlocks =
        std::max<size_t>(2, budgetBytes > fixedBytes ? (budgetBytes - fixedBytes) / blockSize : 0);
    while (freeBlocks.empty() && blocks.size() >= mostBlocks && deltaCount > 0)
        ForgetOldest();
    // Forgetting may have emptied the writing block itself, which then has room; without this
    // second look a block beyond the limit would be added.
    if (haveWriting && blocks[writing].used + size <= blockSize) return writing;
    if (!freeBlocks.empty()) {
        writing = freeBlocks.back();
        freeBlocks.pop_back();
    } else {
        writing = uint32_t(blocks.size());
        blocks.push_back(Block{std::make_unique<uint8_t[]>(blockSize)});
    }
    haveWriting = true;
    return writing;
}
