#include "automation/input_recordings.h"

#include "automation/recording_start.h"
#include "automation/rzx_playback.h"
#include "automation/rzx_recorder.h"
#include "automation/stepped_frame.h"
#include "platform/atomic_file.h"
#include "platform/platform.h"
#include "platform/status_text.h"
#include "platform/user_file.h"
#include "processor/clock.h"
#include "snapshots/sna.h"
#include "snapshots/szx.h"
#include "snapshots/z80.h"
#include "spectrum/frame_loop.h"
#include "spectrum/machine.h"
#include "spectrum/ports.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// A recording of some hours; the reader bounds what it unpacks to the same.
constexpr size_t largestRzxFile = rzxLargestUnpackedSize;
// How often the status strip's frame number follows the playback.
constexpr int64_t statusInterval = 100000;

void Report(const std::string& text) {
    currentPlatform->ShowMessage(text, MessageIcon::Exclamation);
}

// The snapshot kind Mirelt embeds, and its bytes for the machine as it is.
RzxSnapshot SnapshotOfMachine() {
    RzxSnapshot snapshot;
    snapshot.extension = "szx";
    snapshot.bytes = BuildSZX();
    return snapshot;
}

// Loads an embedded snapshot: false with why when it is of no kind Mirelt loads (the loaders
// report a file they refuse themselves, leaving the machine as it was).
bool LoadEmbedded(const RzxSnapshot& snapshot, const std::string& name, std::string& why) {
    if (snapshot.external) {
        why = "its snapshot is kept in another file, which a recording cannot be played from";
        return false;
    }
    if (snapshot.extension == "szx") return LoadSZXFromBytes(snapshot.bytes, name);
    if (snapshot.extension == "z80") return LoadZ80FromBytes(snapshot.bytes, name);
    if (snapshot.extension == "sna") return LoadSNAFromBytes(snapshot.bytes, name);
    why = "its snapshot is of a kind Mirelt does not load (\"" + snapshot.extension + "\")";
    return false;
}

struct Playback {
    explicit Playback(RzxFile file, std::string path) : steps(std::move(file)), path(path) {}
    RzxPlayback steps;
    std::string path;
    // The step after the snapshots loaded when the file was opened.
    std::optional<RzxPlayback::Step> pending;
    bool settlePending = true; // at the first block's start
    bool overrun = false;
    int64_t statusShownAt = 0;
};
std::unique_ptr<Playback> playback;

struct Recording {
    RzxRecorder recorder;
    // The machine at the start and at each bookmark, as the player will have it there.
    std::vector<std::unique_ptr<Machine>> rollBackPoints;
    bool startPending = false, bookmarkPending = false, rollBackPending = false;
    bool fullReported = false;
};
std::unique_ptr<Recording> recording;
std::optional<uint16_t> stopAddress;

uint8_t WatchPortRead(uint8_t value) {
    if (playback && !playback->overrun) {
        uint8_t recorded;
        if (playback->steps.TakeInput(recorded))
            value = recorded;
        else
            playback->overrun = true;
    }
    if (recording && recording->recorder.Running()) recording->recorder.AddInput(value);
    return value;
}

bool RunInputFrame();

// The frame loop steps through the frames while either runs.
void FollowHooks() {
    const bool active = playback || recording;
    steppedFrameInstructions = active ? RunInputFrame : nullptr;
    portReadWatch = active ? WatchPortRead : nullptr;
}

void EndPlayback() {
    playback.reset();
    ShowPlaybackStatusText("");
    FollowHooks();
}

void StopPlaybackSaying(const std::string& what) {
    const std::string message = playback->steps.StoppedMessage(what);
    EndPlayback();
    Report(message);
}

void ShowPlaybackStatus(bool now) {
    const int64_t time = currentPlatform->Microseconds();
    if (!now && time - playback->statusShownAt < statusInterval) return;
    playback->statusShownAt = time;
    ShowPlaybackStatusText(playback->steps.StatusText());
}

// Up to the next frame to play, loading snapshots and starting blocks on the way; false when
// playback ended (at the recording's end, or stopped with a message).
bool NextPlaybackFrame() {
    for (;;) {
        const RzxPlayback::Step step =
            playback->pending ? *playback->pending : playback->steps.Next();
        playback->pending.reset();
        switch (step.kind) {
        case RzxPlayback::Step::Kind::loadSnapshot: {
            std::string why;
            const bool loaded = LoadEmbedded(*step.snapshot, playback->path, why);
            // A loader lets the window handle its events, which may have stopped playback.
            if (!playback) return false;
            if (!loaded) {
                StopPlaybackSaying(why.empty() ? "its next snapshot could not be loaded" : why);
                return false;
            }
            break;
        }
        case RzxPlayback::Step::Kind::startRecording:
            if (step.recording->isProtected) {
                StopPlaybackSaying("its frames from here on are encrypted, and cannot be played");
                return false;
            }
            if (playback->settlePending)
                SettleRecordingStart(step.recording->tstates);
            else
                MoveToFrameTstate(step.recording->tstates);
            playback->settlePending = false;
            break;
        case RzxPlayback::Step::Kind::playFrame: return true;
        case RzxPlayback::Step::Kind::finished: EndPlayback(); return false;
        }
    }
}

// The snapshot of the machine as it is, loaded back into it, so that the machine runs on as
// the player will have it once it has loaded the snapshot; the machine then is kept for a
// rollback. False when the recording ended meanwhile (a loader lets the window handle its
// events).
bool TakeRollBackPoint(bool start, RzxSnapshot& snapshot, uint32_t& tstates) {
    snapshot = SnapshotOfMachine();
    std::string why;
    LoadEmbedded(snapshot, "input recording", why);
    if (!recording) return false;
    // Where the block starts in its frame, as the player will put the machine there. Just
    // after a frame's start the simplified interrupt's own T-states leave the position
    // below 0, which the file cannot hold.
    tstates = uint32_t(std::max(0, FrameTstate()));
    if (start)
        SettleRecordingStart(tstates);
    else
        MoveToFrameTstate(tstates);
    recording->rollBackPoints.push_back(std::make_unique<Machine>());
    Capture(*recording->rollBackPoints.back());
    return true;
}

// Recording's changes asked for from the menus take effect at a frame's start.
void TakePendingRecordingChanges() {
    RzxSnapshot snapshot;
    uint32_t tstates = 0;
    if (recording->startPending) {
        recording->startPending = false;
        if (!TakeRollBackPoint(true, snapshot, tstates)) return;
        recording->recorder.Start({"Mirelt", MIRELT_VERSION_MAJOR, MIRELT_VERSION_MINOR, {}},
                                  std::move(snapshot), tstates);
    }
    if (recording->bookmarkPending) {
        recording->bookmarkPending = false;
        if (!TakeRollBackPoint(false, snapshot, tstates)) return;
        recording->recorder.InsertBookmark(std::move(snapshot), tstates);
    }
    if (recording->rollBackPending) {
        recording->rollBackPending = false;
        Restore(*recording->rollBackPoints.back());
        recording->recorder.RollBack();
    }
}

bool RunInputFrame() {
    if (recording) TakePendingRecordingChanges();
    SteppedFrame frame;
    frame.stopAt = stopAddress;
    frame.tapeTraps = false; // a trap's load would be input the recording does not hold
    if (playback) {
        if (NextPlaybackFrame()) frame.fetchTarget = playback->steps.FetchTarget();
    }
    const SteppedFrameEnd end = RunSteppedFrame(frame);
    if (end.kind == SteppedFrameEnd::Kind::stopped) return false;
    if (recording && recording->recorder.Running()) {
        if (!recording->recorder.Full()) {
            recording->recorder.EndFrame(uint16_t(std::min<uint32_t>(end.fetches, 0xFFFF)));
        } else if (!recording->fullReported) {
            recording->fullReported = true;
            Report("The input recording is as long as a recording file can hold; what follows is "
                   "not recorded. Record > Stop Recording saves it.");
        }
    }
    if (playback && frame.fetchTarget) {
        std::string problem;
        if (playback->overrun) {
            StopPlaybackSaying(playback->steps.Overrun());
        } else if (end.kind == SteppedFrameEnd::Kind::targetOvershot) {
            StopPlaybackSaying("its count of " + std::to_string(*frame.fetchTarget) +
                               " opcode fetches ends inside an instruction");
        } else if (!playback->steps.EndFrame(problem)) {
            StopPlaybackSaying(problem);
        } else {
            // The recorded interrupt comes here; the frame starts afresh from this point
            // unless it ended where the machine's own frames end.
            if (!end.atFrameLength) {
                frameClock.tstateFrameBase += frameClock.tstateCounter;
                frameClock.tstateCounter = 0;
            }
            ShowPlaybackStatus(playback->steps.FrameNumber() == playback->steps.FrameCount());
        }
    }
    return true;
}

} // namespace

bool OpenInputRecording(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!ReadUserFile(path, largestRzxFile, bytes, reason)) {
        Report("The input recording '" + path + "' could not be played: " + reason +
               ". The machine was left as it was.");
        return false;
    }
    return OpenInputRecordingFromBytes(bytes, path);
}

bool OpenInputRecordingFromBytes(std::span<const uint8_t> bytes, const std::string& path) {
    std::string reason;
    RzxFile file;
    if (!ReadRzx(bytes, file, reason)) {
        Report("The input recording '" + path + "' could not be played: " + reason +
               ". The machine was left as it was.");
        return false;
    }
    if (file.recordings.empty()) {
        Report("The input recording '" + path +
               "' holds no recorded frames. The machine was left as it was.");
        return false;
    }
    auto opened = std::make_unique<Playback>(std::move(file), path);
    // The snapshots before the first frames load now, so that a file that cannot start is
    // refused whole.
    for (bool first = true;; first = false) {
        const RzxPlayback::Step step = opened->steps.Next();
        if (step.kind != RzxPlayback::Step::Kind::loadSnapshot) {
            opened->pending = step;
            break;
        }
        std::string why;
        if (!LoadEmbedded(*step.snapshot, path, why)) {
            if (!why.empty())
                Report("The input recording '" + path + "' could not be played: " + why + "." +
                       (first ? " The machine was left as it was." : ""));
            return false;
        }
    }
    playback = std::move(opened);
    FollowHooks();
    ShowPlaybackStatus(true);
    return true;
}

bool InputPlaybackRunning() {
    return playback != nullptr;
}

void StopInputPlayback() {
    if (playback) EndPlayback();
}

std::string InputPlaybackStatusText() {
    return playback ? playback->steps.StatusText() : std::string();
}

bool StartInputRecording() {
    if (recording) return true;
    recording = std::make_unique<Recording>();
    recording->startPending = true;
    FollowHooks();
    return true;
}

bool InputRecordingRunning() {
    return recording != nullptr;
}

bool SaveInputRecording(const std::string& path) {
    if (!recording) return false;
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!WriteRzx(recording->recorder.Recorded(), bytes, reason) ||
        !WriteFileAtomically(path, bytes, reason)) {
        Report("The input recording '" + path + "' could not be saved: " + reason +
               ". Any file already there was left as it was; the recording goes on.");
        return false;
    }
    DiscardInputRecording();
    return true;
}

void DiscardInputRecording() {
    recording.reset();
    FollowHooks();
}

void FollowMachineReplaced() {
    if (recording && !recording->startPending) recording->bookmarkPending = true;
}

size_t InsertInputBookmark() {
    if (!recording) return 0;
    recording->bookmarkPending = true;
    return recording->recorder.Bookmarks() + 1;
}

void StopInputFramesAt(std::optional<uint16_t> address) {
    stopAddress = address;
}

size_t RollBackInputRecording() {
    if (!recording) return 0;
    recording->rollBackPending = true;
    return recording->recorder.Bookmarks();
}
