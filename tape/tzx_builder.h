#pragma once
// A TZX image built block by block, for the readers of the other tape formats: each turns its
// file into a TZX image and reads that, so that every tape is made of the same blocks, checked
// by the same reader with the same bounds. The builder follows the EAR level the player will
// be at after each block, so that a signal given as levels comes out exactly.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

// Pulses of one length, as many as count, the level flipping after each.
struct PulseRun {
    uint64_t tstates;
    uint32_t count;
};

// The form a pulse train takes, from its runs.
class PulseTrainShape {
  public:
    void Add(const PulseRun& run);
    bool AsRecording() const;

  private:
    size_t blocks = 0;
    bool fits = true, inSequence = false;
    uint32_t sequenceLength = 0;
};

class TzxBuilder {
  public:
    // recordingRate: the sample rate of the CSW recordings pulses are kept in (3 500 000 keeps
    // T-states exact). Past largestImage bytes nothing more is added and Overflowed is true.
    TzxBuilder(uint32_t recordingRate, size_t largestImage);

    const std::vector<uint8_t>& Image() const { return image; }
    bool Overflowed() const { return overflowed; }
    bool Level() const { return level; }

    // A ROM block: standard speed data, or a turbo block of the ROM's timings when it is too
    // long for one.
    void Standard(std::span<const uint8_t> data, uint32_t pauseMs);
    struct Timings {
        uint16_t pilot, sync1, sync2, zero, one, pilotPulses;
    };
    void Turbo(const Timings& timings, uint8_t usedBits, uint32_t pauseMs,
               std::span<const uint8_t> data);
    void PureData(uint16_t zero, uint16_t one, uint8_t usedBits, uint32_t pauseMs,
                  std::span<const uint8_t> data);
    // Samples of one bit each, 1 high; no pause after.
    void Direct(uint16_t tstatesPerSample, uint8_t usedBits, std::span<const uint8_t> samples);
    // Silence at the low level, in pause blocks of at most 65535 ms; nothing for 0.
    void Pause(uint64_t ms);
    void Stop();
    void StopIn48K();
    void Text(std::span<const uint8_t> text);
    // Archive info entries (type, text); texts longer than a TZX entry holds are cut.
    void ArchiveInfo(const std::vector<std::pair<uint8_t, std::string>>& entries);
    // A set-level block, where the level differs.
    void SetLevel(bool wanted);

    // A train of pulses from a level, given twice when it is too long to hold: once to a
    // PulseTrainShape, which chooses its form (tones and pulse sequences where a few such
    // blocks hold it, else a recording), then run by run between BeginPulses and EndPulses.
    void BeginPulses(bool startLevel, const PulseTrainShape& shape);
    void AddPulses(const PulseRun& run);
    void EndPulses();
    // A train short enough to hold, given once.
    void Pulses(bool startLevel, std::span<const PulseRun> runs);

    // A recording of pulses given one by one, each flipping the level, from a set-level block
    // that is always written (InvertRecordings may flip it).
    void BeginRecording(bool startLevel);
    void RecordPulse(uint64_t tstates);
    void EndRecording();
    // Every recording's starting level flipped, for a signal found to be upside down.
    void InvertRecordings();

  private:
    void Put(uint32_t value, int bytes);
    bool Room(size_t bytes);
    void PutLevelBlock(bool wanted);
    void OpenCsw();
    void CloseCsw();
    void EndSequence();

    uint32_t rate;
    size_t largest;
    std::vector<uint8_t> image;
    bool overflowed = false;
    bool level = false;

    // The pulse train being written: as a recording, or as tones and sequences.
    bool pulsesRecorded = false;
    std::vector<uint16_t> sequence;

    // The recording being written: where its block starts, its pulses so far, and its time
    // from the start of the recording, so that rounding to the rate never accumulates.
    bool recording = false;
    size_t cswStart = 0;
    uint32_t cswPulses = 0;
    uint64_t recordedTstates = 0, recordedSamples = 0;
    std::vector<size_t> recordingLevels; // offsets of the level bytes before recordings
};
