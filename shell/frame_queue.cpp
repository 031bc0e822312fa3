/*
 * Runs a ring of preallocated slots: the queued ones start at head and wrap round.
 */
#include "shell/frame_queue.h"

#include <algorithm>

FrameQueue::FrameQueue(size_t capacity, size_t frameBytes) : ring(std::max<size_t>(capacity, 2)) {
    for (Slot& slot : ring)
        slot.pixels.resize(frameBytes);
}

uint8_t* FrameQueue::NextSlot() {
    // Size 4, head 3, count 2: slots 3 and 0 are queued, so slot 1 is next.
    return ring[(head + count) % ring.size()].pixels.data();
}

void FrameQueue::Push() {
    ring[(head + count) % ring.size()].frames = 1;
    ++count;
}

void FrameQueue::StretchNewest() {
    ++ring[(head + count - 1) % ring.size()].frames;
    ++leftOut;
}

void FrameQueue::Pop() {
    head = (head + 1) % ring.size();
    --count;
}
