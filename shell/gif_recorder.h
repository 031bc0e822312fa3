#pragma once
// Records the frames the machine shows into an animated GIF without holding up the frame
// loop: each frame's picture is copied into a bounded queue (shell/frame_queue.h) and a worker
// thread encodes it. The file is written beside its target and put in place when the
// recording finishes.
#include "shell/frame_picture.h"
#include "shell/frame_queue.h"
#include "shell/gif_encoder.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class GifRecorder {
  public:
    // One second of frames at real speed: a worker held up that long loses frames, not time.
    static constexpr size_t queuedFrames = 50;

    GifRecorder() = default;
    // An unfinished recording is finished.
    ~GifRecorder();
    GifRecorder(const GifRecorder&) = delete;
    GifRecorder& operator=(const GifRecorder&) = delete;

    // Starts a recording of pictures of `shape` in `palette` (red + 256 * green + 65536 *
    // blue); false with the reason when the target's folder takes no file.
    bool Start(const std::string& path, const FrameShape& shape,
               const std::array<uint32_t, 16>& palette, std::string& reason,
               size_t queueLength = queuedFrames);
    bool Running() const { return worker.joinable(); }
    // The frame just finished: its picture joins the queue. Each frame lasts 2/100 s.
    void CaptureFrame();
    // A write failed; the recording is lost and Finish says why.
    bool Failed() const { return failed; }
    // Frames the worker was too far behind for; their time went to the frame before.
    uint64_t FramesLeftOut() const;
    // Encodes what is queued and puts the file in place; on failure no file is left.
    bool Finish(std::string& reason);

  private:
    void Work();
    bool Encode(const uint8_t* pixels, int frames);

    FrameShape shape{};
    AtomicFileWriter file;
    GifEncoder encoder;
    std::unique_ptr<FrameQueue> queue;
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool finishing = false;
    std::atomic<bool> failed = false;
    std::string failure; // the worker's, read after it has ended
    std::thread worker;
};
