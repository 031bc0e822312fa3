/*
 * Passes frames from the caller's thread to one worker thread that encodes them. Start opens the
 * file and the encoder before the thread exists, CaptureFrame fills queue slots, Work drains them,
 * and Finish joins the worker before it uses the encoder or the file again. The mutex guards the
 * queue and `finishing`.
 */
#include "shell/gif_recorder.h"

#include <algorithm>

namespace {
constexpr int hundredthsPerFrame = 2;
// A GIF delay is 16 bits of hundredths; a longer one is spread over repeats of the frame.
constexpr int longestDelay = 65534;
} // namespace

GifRecorder::~GifRecorder() {
    std::string reason;
    // A std::thread destroyed while still joinable ends the program, so the worker must be joined
    // here.
    if (Running()) Finish(reason);
}

bool GifRecorder::Start(const std::string& path, const FrameShape& frameShape,
                        const std::array<uint32_t, 16>& palette, std::string& reason,
                        size_t queueLength) {
    if (Running() || !file.Open(path, reason)) return false;
    if (!encoder.Begin(file, frameShape.width, frameShape.height, palette, reason)) {
        file.Abandon();
        return false;
    }
    shape = frameShape;
    queue = std::make_unique<FrameQueue>(queueLength, size_t(shape.width) * size_t(shape.height));
    finishing = false;
    failed = false;
    failure.clear();
    worker = std::thread([this] { Work(); });
    return true;
}

void GifRecorder::CaptureFrame() {
    if (!Running() || failed) return;
    uint8_t* slot;
    {
        std::lock_guard lock(mutex);
        if (queue->Full()) {
            queue->StretchNewest();
            return;
        }
        slot = queue->NextSlot();
    }
    // The slot is outside the queue until Push: the worker does not touch it.
    CaptureFramePicture(shape, slot);
    {
        std::lock_guard lock(mutex);
        queue->Push();
    }
    wake.notify_one();
}

uint64_t GifRecorder::FramesLeftOut() const {
    std::lock_guard lock(mutex);
    return queue ? queue->FramesLeftOut() : 0;
}

bool GifRecorder::Encode(const uint8_t* pixels, int frames) {
    std::string reason;
    // 40000 frames make a delay of 80000, written as the same picture twice: 65534, then 14466.
    for (int delay = frames * hundredthsPerFrame; delay > 0; delay -= longestDelay) {
        if (encoder.AddFrame(pixels, std::min(delay, longestDelay), reason)) continue;
        // The file's own reason says more than the encoder's ("No space left on device").
        failure = file.Failure().empty() ? reason : file.Failure();
        return false;
    }
    return true;
}

void GifRecorder::Work() {
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return !queue->Empty() || finishing; });
        // Awake with an empty queue means `finishing` is set, so the worker leaves only once
        // everything queued is dealt with.
        if (queue->Empty()) return;
        const uint8_t* pixels = queue->Oldest();
        const int frames = queue->OldestFrames();
        // Encoding runs unlocked so that CaptureFrame can go on queueing; the slot is popped only
        // afterwards, which keeps its pixels from being reused.
        lock.unlock();
        if (!failed && !Encode(pixels, frames)) failed = true;
        lock.lock();
        queue->Pop();
    }
}

bool GifRecorder::Finish(std::string& reason) {
    if (!Running()) return false;
    {
        std::lock_guard lock(mutex);
        // Set under the lock, or the worker could miss the wake-up between testing its condition
        // and falling asleep.
        finishing = true;
    }
    wake.notify_one();
    worker.join();
    if (failed) {
        reason = failure;
        file.Abandon();
        return false;
    }
    if (!encoder.End(reason)) {
        if (!file.Failure().empty()) reason = file.Failure();
        file.Abandon();
        return false;
    }
    return file.Commit(reason);
}
