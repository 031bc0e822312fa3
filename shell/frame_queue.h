#pragma once
// A bounded queue of equal-sized frames between the frame loop and an encoder, each frame
// counting how many machine frames it stands for. It never grows: when it is full a new frame
// is left out and the newest queued one stands for it as well, so the recording keeps the
// machine's time and only loses detail. Not locked; its user holds the lock.
#include <cstddef>
#include <cstdint>
#include <vector>

class FrameQueue {
  public:
    // At least two slots, so that the newest frame is never the one being encoded.
    FrameQueue(size_t capacity, size_t frameBytes);

    bool Empty() const { return count == 0; }
    bool Full() const { return count == ring.size(); }
    // Where the next frame is written, while not full; it joins the queue with Push.
    uint8_t* NextSlot();
    void Push();
    // Full: the frame that would have come is left out and the newest lasts one frame more.
    void StretchNewest();
    // The oldest frame and the machine frames it lasts. Its slot stays its own until Pop.
    const uint8_t* Oldest() const { return ring[head].pixels.data(); }
    int OldestFrames() const { return ring[head].frames; }
    void Pop();
    uint64_t FramesLeftOut() const { return leftOut; }

  private:
    struct Slot {
        std::vector<uint8_t> pixels;
        int frames = 0;
    };
    std::vector<Slot> ring;
    size_t head = 0, count = 0;
    uint64_t leftOut = 0;
};
