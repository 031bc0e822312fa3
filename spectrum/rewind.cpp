#include "spectrum/rewind.h"

#include "platform/platform.h"
#include "spectrum/frame_loop.h"
#include "spectrum/machine.h"
#include "spectrum/machine_bytes.h"
#include "spectrum/machine_debugger.h"
#include "spectrum/pacing.h"
#include "spectrum/state_ring.h"
#include "spectrum/time_control.h"
#include "spectrum/whole_picture.h"
#include "tape/tape_deck.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {
// A frame kept: the machine's bytes and the interrupt T-states its frame end returned.
constexpr size_t frameBytes = machineByteCount + sizeof(int32_t);
constexpr int64_t realFramePeriod = 20000; // microseconds

struct History {
    // Everything but the ring itself, which counts its own.
    static constexpr size_t fixedBytes =
        sizeof(Machine) + frameBytes + rewindFrames * sizeof(TapeDeck);

    StateRing ring{rewindBudgetBytes - fixedBytes, rewindFrames};
    std::unique_ptr<Machine> value = std::make_unique<Machine>();
    std::vector<uint8_t> bytes = std::vector<uint8_t>(frameBytes);
    // The deck of each frame kept, by its number: its blocks are shared, not copied.
    std::vector<TapeDeck> decks = std::vector<TapeDeck>(rewindFrames);
    uint64_t newest = 0; // the number of the frame shown last
    // Frames kept since the start, less those stepped back over: more than the ring holds once
    // the oldest went.
    size_t framesSinceStart = 0;
    RewindStart start = RewindStart::switchedOn;
    bool startTold = false; // since the last frame run
    int64_t keptAt = 0;     // the platform's clock when the newest frame was kept

    // What the frames kept have in common, where a change cuts the history.
    Model model = Model::Spectrum48K;
    bool exact = false;
    const std::vector<TapeBlock>* tapeBlocks = nullptr;
    size_t tapeBlockCount = 0;
    std::string tapeName;
    std::string noName;

    TapeDeck& Deck(uint64_t number) { return decks[number % rewindFrames]; }
};

std::unique_ptr<History> history;
std::optional<RewindStart> marked;

RewindStart TapeChange(const History& h) {
    if (!tape.inserted) return RewindStart::tapeEjected;
    if (tape.name == h.tapeName && tape.blocks->size() > h.tapeBlockCount)
        return RewindStart::tapeSaved;
    return RewindStart::tapeInserted;
}

// Why the history cannot go on to the machine as it stands, if it cannot; what the user did
// comes first where one change brought others (a tape's auto-load resets).
std::optional<RewindStart> CutBefore(const History& h) {
    if (marked == RewindStart::snapshotLoad) return marked;
    if (tape.blocks.get() != h.tapeBlocks) return TapeChange(h);
    if (hardware.model != h.model) return RewindStart::modelChange;
    if (marked) return marked;
    if (hardware.exact != h.exact) return RewindStart::timingChange;
    return std::nullopt;
}

void StartHistory(History& h, RewindStart why) {
    h.ring.Clear();
    // The decks kept hold no tape that has gone.
    for (TapeDeck& deck : h.decks)
        deck.blocks = NoTapeBlocks();
    h.start = why;
    h.framesSinceStart = 0;
    h.model = hardware.model;
    h.exact = hardware.exact;
    h.tapeBlocks = tape.blocks.get();
    h.tapeBlockCount = tape.blocks->size();
    h.tapeName = tape.name;
}

} // namespace

void MarkRewindStart(RewindStart why) {
    if (marked != RewindStart::snapshotLoad) marked = why;
}

void KeepFrameForRewind(int32_t interruptTstates) {
    if (!timeControl.rewindOn) {
        history.reset();
        marked.reset();
        return;
    }
    if (!history) {
        history = std::make_unique<History>();
        StartHistory(*history, marked.value_or(RewindStart::switchedOn));
    } else if (const std::optional<RewindStart> cut = CutBefore(*history)) {
        StartHistory(*history, *cut);
    }
    marked.reset();
    History& h = *history;
    // Unpaced (fast forward, fast loading) the minute is one of real time: a frame a period.
    const int64_t now = currentPlatform->Microseconds();
    if (!FramesArePaced() && h.ring.States() > 0 && now - h.keptAt < realFramePeriod) return;
    h.keptAt = now;
    Capture(*h.value);
    MachineToBytes(*h.value, h.bytes);
    std::memcpy(h.bytes.data() + machineByteCount, &interruptTstates, sizeof interruptTstates);
    h.ring.Push(h.bytes);
    // The file's name is not kept with the deck (the name as it is now goes back with it), so
    // that keeping a deck copies no text.
    std::swap(tape.name, h.noName);
    h.Deck(++h.newest) = tape;
    std::swap(tape.name, h.noName);
    ++h.framesSinceStart;
    h.startTold = false;
}

// With the debugger engaged, it steps back through its own history instead. An input
// recording playing or recording has its own (bookmarks and roll back).
bool RewindingNow() {
    return timeControl.rewindHeld && timeControl.rewindOn && history &&
           history->ring.States() > 0 && !CutBefore(*history) && !machineDebugger.Engaged() &&
           !steppedFrameInstructions;
}

int32_t PutBackEarlierFrame() {
    History& h = *history;
    if (h.ring.StepBack()) {
        --h.newest;
        --h.framesSinceStart;
    } else if (!h.startTold) {
        h.startTold = true;
        currentPlatform->ShowStatusNotice(RewindStartNotice(
            h.framesSinceStart > h.ring.States() ? RewindStart::oldestKept : h.start));
    }
    Machine& value = *h.value;
    MachineFromBytes(h.ring.Newest(), value);
    int32_t interruptTstates;
    std::memcpy(&interruptTstates, h.ring.Newest().data() + machineByteCount,
                sizeof interruptTstates);
    // The deck as it stood then, with what belongs to the tape's file and the settings as they
    // are now; the keys and the joystick as the player holds them now.
    value.tape = h.Deck(h.newest);
    value.tape.name = tape.name;
    value.tape.changed = tape.changed;
    value.tape.imageSize = tape.imageSize;
    value.tape.instantLoading = tape.instantLoading;
    value.tape.fastLoading = tape.fastLoading;
    value.tape.loadingNoise = tape.loadingNoise;
    value.tape.autoLoad = tape.autoLoad;
    value.keyboard = keyboard;
    value.joystick = joystick;
    Restore(value);
    ShowWholePicture();
    if (tape.inserted) RefreshTapeStatus();
    return interruptTstates;
}

std::string RewindStartNotice(RewindStart why) {
    switch (why) {
    case RewindStart::switchedOn: return "Rewind stops where it was switched on";
    case RewindStart::oldestKept: return "Rewind stops at the oldest moment kept";
    case RewindStart::reset: return "Rewind stops at the reset";
    case RewindStart::modelChange: return "Rewind stops at the change of model";
    case RewindStart::timingChange: return "Rewind stops at the change of timing";
    case RewindStart::snapshotLoad: return "Rewind stops at the snapshot load";
    case RewindStart::tapeInserted: return "Rewind stops at the tape insertion";
    case RewindStart::tapeEjected: return "Rewind stops at the tape ejection";
    case RewindStart::tapeSaved: return "Rewind stops where the program saved to tape";
    }
    return {};
}

size_t RewindFramesKept() {
    return history ? history->ring.States() : 0;
}

size_t RewindBytesHeld() {
    return history ? history->ring.BytesHeld() + History::fixedBytes : 0;
}
