#pragma once
// Playing an input recording step by step, without the machine: the snapshots to load on the
// way, each frame's count of opcode fetches, the answers to its port reads in order, and the
// checks that the machine's run still fits what was recorded. Frames are numbered through the
// whole file from 1, as the status strip counts them.
#include "snapshots/rzx_file.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

class RzxPlayback {
  public:
    struct Step {
        enum class Kind {
            loadSnapshot,   // load `snapshot` into the machine
            startRecording, // a recording block begins: `recording` gives its frame position
            playFrame,      // run FetchTarget() fetches, answering reads with TakeInput
            finished,       // the last frame has run (trailing snapshots loaded before this)
        };
        Kind kind = Kind::finished;
        const RzxSnapshot* snapshot = nullptr;
        const RzxRecording* recording = nullptr;
    };

    explicit RzxPlayback(RzxFile file);

    // What comes next; each call moves on. After playFrame, call EndFrame once its fetches ran.
    Step Next();
    uint16_t FetchTarget() const { return fetchTarget; }
    // A port read of the frame playing: its recorded value, in order. False when the frame
    // holds no more: the run no longer fits the recording (Overrun() says so).
    bool TakeInput(uint8_t& value) {
        if (inputAt == inputs.size()) return false;
        value = inputs[inputAt++];
        return true;
    }
    // The frame's fetches have run: false, with the reason, when it left values unread.
    bool EndFrame(std::string& problem);

    // The frame now playing (or about to), from 1; FrameCount() once the last has run.
    size_t FrameNumber() const { return std::min(framesPlayed + 1, frameCount); }
    size_t FrameCount() const { return frameCount; }
    // "Playback: frame n of m".
    std::string StatusText() const;
    // The message for a run that stopped fitting at the present frame: what went wrong, then
    // what happens now.
    std::string StoppedMessage(const std::string& what) const;
    // The reason TakeInput refused.
    std::string Overrun() const;
    const RzxFile& File() const { return file; }

  private:
    RzxFile file;
    size_t frameCount = 0;
    size_t framesPlayed = 0;
    size_t recording = 0;    // the recording block being played
    size_t frame = 0;        // its next frame
    size_t nextSnapshot = 0; // the first snapshot not yet loaded
    bool recordingStarted = false;
    uint16_t fetchTarget = 0;
    std::span<const uint8_t> inputs;
    size_t inputAt = 0;
};
