/*
 * Appends TZX blocks to one byte vector and keeps the EAR level in step with what each block
 * leaves behind. Writers ask Room for a block's bytes before adding them; recordings ask again
 * pulse by pulse. A pulse train becomes either tone and sequence blocks or a CSW block, as
 * BeginPulses decides from its shape. A CSW block is opened with its length and pulse count still
 * zero and completed by CloseCsw, so a train or recording that was begun must be ended before
 * another block is added or the image is read.
 */
#include "tape/tzx_builder.h"

#include "tape/tape_block.h"
#include "tape/tape_reader.h"

#include <algorithm>
#include <numeric>

namespace {
constexpr uint32_t tzxLongestPause = 0xFFFF;
// A pulse a CSW recording holds at any rate (about 20 minutes); longer ones are split.
constexpr uint64_t longestRecordedPulse = 0xF0000000;
// Blocks a pulse train may take as tones and sequences before a recording is the better form.
constexpr size_t pulseBlocksBeforeRecording = 4;
constexpr uint32_t tzxLongestPulse = 0xFFFF, tzxLongestSequence = 255;
} // namespace

TzxBuilder::TzxBuilder(uint32_t recordingRate, size_t largestImage)
    : rate(recordingRate), largest(largestImage),
      image({'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20}) {}

// Refusal sticks: once a block has not fitted, smaller ones are refused too, so nothing follows a
// gap. The min keeps the subtraction from wrapping when the image is already larger than the
// limit.
bool TzxBuilder::Room(size_t bytes) {
    if (!overflowed && largest - std::min(largest, image.size()) >= bytes) return true;
    overflowed = true;
    return false;
}

void TzxBuilder::Put(uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        image.push_back(uint8_t(value >> (8 * i)));
}

void TzxBuilder::Standard(std::span<const uint8_t> data, uint32_t pauseMs) {
    // A standard block has a two-byte length. Longer data goes into a turbo block; it surely has a
    // first byte, and a value below 128 there picks the header's pilot count.
    if (data.size() > 0xFFFF) {
        const uint16_t pilot = data[0] < 128 ? romHeaderPilotPulses : romDataPilotPulses;
        Turbo({romPilotPulse, romSync1Pulse, romSync2Pulse, romZeroPulse, romOnePulse, pilot}, 8,
              pauseMs, data);
        return;
    }
    if (!Room(5 + data.size())) return;
    const uint32_t pause = std::min(pauseMs, tzxLongestPause);
    image.push_back(0x10);
    Put(pause, 2);
    Put(uint32_t(data.size()), 2);
    image.insert(image.end(), data.begin(), data.end());
    // Both pilot counts are odd; the data pulses come in pairs.
    level = !level;
    // A pause is held low and overrides the level the pulses left; without one the flipped level
    // carries over to the next block.
    if (pause > 0) level = false;
    // What the two-byte pause field cannot hold follows in pause blocks: 70000 ms becomes 65535
    // here and 4465 there.
    Pause(pauseMs - pause);
}

void TzxBuilder::Turbo(const Timings& t, uint8_t usedBits, uint32_t pauseMs,
                       std::span<const uint8_t> data) {
    if (!Room(19 + data.size())) return;
    const uint32_t pause = std::min(pauseMs, tzxLongestPause);
    image.push_back(0x11);
    for (uint16_t value : {t.pilot, t.sync1, t.sync2, t.zero, t.one, t.pilotPulses})
        Put(value, 2);
    image.push_back(usedBits);
    Put(pause, 2);
    Put(uint32_t(data.size()), 3);
    image.insert(image.end(), data.begin(), data.end());
    // The two sync pulses and the paired data pulses cancel out, so only an odd pilot count
    // changes the level.
    if (t.pilotPulses % 2) level = !level;
    if (pause > 0) level = false;
    Pause(pauseMs - pause);
}

void TzxBuilder::PureData(uint16_t zero, uint16_t one, uint8_t usedBits, uint32_t pauseMs,
                          std::span<const uint8_t> data) {
    if (!Room(11 + data.size())) return;
    const uint32_t pause = std::min(pauseMs, tzxLongestPause);
    image.push_back(0x14);
    Put(zero, 2);
    Put(one, 2);
    image.push_back(usedBits);
    Put(pause, 2);
    Put(uint32_t(data.size()), 3);
    image.insert(image.end(), data.begin(), data.end());
    if (pause > 0) level = false;
    Pause(pauseMs - pause);
}

void TzxBuilder::Direct(uint16_t tstatesPerSample, uint8_t usedBits,
                        std::span<const uint8_t> samples) {
    if (samples.empty() || !Room(9 + samples.size())) return;
    image.push_back(0x15);
    Put(tstatesPerSample, 2);
    Put(0, 2);
    image.push_back(usedBits);
    Put(uint32_t(samples.size()), 3);
    image.insert(image.end(), samples.begin(), samples.end());
    // Samples run from the top bit down, so the last one is the lowest used bit of the last byte:
    // bit 5 when usedBits is 3.
    level = (samples.back() >> (8 - usedBits)) & 1;
}

void TzxBuilder::Pause(uint64_t ms) {
    while (ms > 0 && Room(3)) {
        const uint32_t part = uint32_t(std::min<uint64_t>(ms, tzxLongestPause));
        image.push_back(0x20);
        Put(part, 2);
        level = false;
        ms -= part;
    }
}

void TzxBuilder::Stop() {
    if (!Room(3)) return;
    image.push_back(0x20);
    Put(0, 2);
}

void TzxBuilder::StopIn48K() {
    if (!Room(5)) return;
    image.push_back(0x2A);
    Put(0, 4);
}

void TzxBuilder::Text(std::span<const uint8_t> text) {
    const size_t length = std::min<size_t>(text.size(), 255);
    if (!Room(2 + length)) return;
    image.push_back(0x30);
    image.push_back(uint8_t(length));
    image.insert(image.end(), text.begin(), text.begin() + std::ptrdiff_t(length));
}

void TzxBuilder::ArchiveInfo(const std::vector<std::pair<uint8_t, std::string>>& entries) {
    std::vector<uint8_t> body = {0};
    for (const auto& [type, text] : entries) {
        const size_t length = std::min<size_t>(text.size(), 255);
        // The count has one byte and the block length two; the first entry to exceed either ends
        // the list. 255 entries of 255 characters would need 1 + 255 * 257 = 65536 bytes, one too
        // many, so the last is dropped.
        if (body[0] == 255 || body.size() + 2 + length > 0xFFFF) break;
        ++body[0];
        body.push_back(type);
        body.push_back(uint8_t(length));
        body.insert(body.end(), text.begin(), text.begin() + std::ptrdiff_t(length));
    }
    if (body[0] == 0 || !Room(3 + body.size())) return;
    image.push_back(0x32);
    Put(uint32_t(body.size()), 2);
    image.insert(image.end(), body.begin(), body.end());
}

void TzxBuilder::PutLevelBlock(bool wanted) {
    if (!Room(6)) return;
    image.insert(image.end(), {0x2B, 1, 0, 0, 0, uint8_t(wanted)});
    level = wanted;
}

void TzxBuilder::SetLevel(bool wanted) {
    if (wanted != level) PutLevelBlock(wanted);
}

// Counts the blocks AddPulses would write, so both must split runs alike. A run of two or more
// takes one tone per 65535 pulses, rounded up (65536 pulses take 2); single pulses gather in
// sequences of up to 255. One pulse over 65535 T-states rules this form out for the whole train.
void PulseTrainShape::Add(const PulseRun& run) {
    fits = fits && run.tstates <= tzxLongestPulse;
    if (run.count >= 2) {
        blocks += (run.count + 0xFFFE) / 0xFFFF;
        inSequence = false;
    } else if (!inSequence || sequenceLength == tzxLongestSequence) {
        ++blocks;
        inSequence = true;
        sequenceLength = 1;
    } else {
        ++sequenceLength;
    }
}

bool PulseTrainShape::AsRecording() const {
    return !fits || blocks > pulseBlocksBeforeRecording;
}

void TzxBuilder::BeginPulses(bool startLevel, const PulseTrainShape& shape) {
    SetLevel(startLevel);
    pulsesRecorded = shape.AsRecording();
    sequence.clear();
    if (pulsesRecorded) OpenCsw();
}

void TzxBuilder::AddPulses(const PulseRun& run) {
    if (pulsesRecorded) {
        for (uint32_t i = 0; i < run.count && !overflowed; ++i)
            RecordPulse(run.tstates);
        return;
    }
    if (run.count == 1) {
        if (sequence.size() == tzxLongestSequence) EndSequence();
        // The cast loses nothing as long as the shape was given these same runs: a longer pulse
        // would have made the train a recording.
        sequence.push_back(uint16_t(run.tstates));
        return;
    }
    EndSequence();
    for (uint32_t left = run.count; left > 0 && Room(5);) {
        const uint32_t part = std::min<uint32_t>(left, 0xFFFF);
        image.push_back(0x12);
        Put(uint32_t(run.tstates), 2);
        Put(part, 2);
        if (part % 2) level = !level;
        left -= part;
    }
}

void TzxBuilder::EndSequence() {
    if (sequence.empty() || !Room(2 + 2 * sequence.size())) return;
    image.push_back(0x13);
    image.push_back(uint8_t(sequence.size()));
    for (uint16_t pulse : sequence)
        Put(pulse, 2);
    if (sequence.size() % 2) level = !level;
    sequence.clear();
}

void TzxBuilder::EndPulses() {
    if (pulsesRecorded)
        CloseCsw();
    else
        EndSequence();
}

void TzxBuilder::Pulses(bool startLevel, std::span<const PulseRun> runs) {
    if (runs.empty()) return;
    PulseTrainShape shape;
    for (const PulseRun& run : runs)
        shape.Add(run);
    BeginPulses(startLevel, shape);
    for (const PulseRun& run : runs)
        AddPulses(run);
    EndPulses();
}

void TzxBuilder::OpenCsw() {
    if (!Room(19)) return;
    recording = true;
    cswStart = image.size();
    cswPulses = 0;
    image.push_back(0x18);
    Put(0, 4); // length, once known
    Put(0, 2); // no pause
    Put(rate, 3);
    image.push_back(1); // RLE
    Put(0, 4);          // pulses, once known
    recordedTstates = recordedSamples = 0;
}

void TzxBuilder::CloseCsw() {
    if (!recording) return;
    recording = false;
    if (overflowed) return;
    if (cswPulses == 0) {
        image.resize(cswStart);
        return;
    }
    // The length leaves out the block's id and the length field itself, 5 bytes. The pulse count
    // lies at 1 + 4 + 2 + 3 + 1 = 11 from the block's start.
    const uint32_t length = uint32_t(image.size() - cswStart - 5);
    for (int i = 0; i < 4; ++i) {
        image[cswStart + 1 + size_t(i)] = uint8_t(length >> (8 * i));
        image[cswStart + 11 + size_t(i)] = uint8_t(cswPulses >> (8 * i));
    }
}

void TzxBuilder::BeginRecording(bool startLevel) {
    // The level is the last of the six bytes PutLevelBlock is about to add.
    recordingLevels.push_back(image.size() + 5);
    PutLevelBlock(startLevel);
    OpenCsw();
}

void TzxBuilder::RecordPulse(uint64_t tstates) {
    if (!recording) return;
    while (tstates > longestRecordedPulse) {
        // The level flips after every recorded pulse: set it back to go on holding it.
        const bool held = level;
        RecordPulse(longestRecordedPulse);
        CloseCsw();
        recordingLevels.push_back(image.size() + 5);
        PutLevelBlock(held);
        OpenCsw();
        tstates -= longestRecordedPulse;
    }
    if (!Room(5)) return;
    if (cswPulses == tapeLargestRecordingPulses) {
        CloseCsw();
        OpenCsw();
    }
    // Samples from the recording's start to the pulse's end, to the nearest.
    const uint64_t common = std::gcd(uint64_t(rate), uint64_t(3500000));
    // At a rate of 350000, up is 1 and down is 10: two pulses of 855 T-states end at samples 86
    // and 171, so they take 86 and 85 samples.
    const uint64_t up = rate / common, down = 3500000 / common;
    recordedTstates += tstates;
    const uint64_t end = (recordedTstates * up + down / 2) / down;
    // A pulse takes at least one sample, because a 0 byte announces the four-byte form. Very short
    // pulses can so put recordedSamples ahead of end; the min then keeps the difference from
    // wrapping, and later pulses make up the excess.
    const uint32_t samples = uint32_t(std::max<uint64_t>(1, end - std::min(end, recordedSamples)));
    recordedSamples += samples;
    if (samples <= 255) {
        image.push_back(uint8_t(samples));
    } else {
        image.push_back(0);
        Put(samples, 4);
    }
    ++cswPulses;
    level = !level;
}

void TzxBuilder::EndRecording() {
    CloseCsw();
}

void TzxBuilder::InvertRecordings() {
    // An offset past the end belongs to a level block there was no room for.
    for (size_t at : recordingLevels)
        if (at < image.size()) image[at] ^= 1;
}
