#include "tape/tape_deck.h"

#include "machine/hardware.h"
#include "machine/memory.h"
#include "platform/platform.h"
#include "platform/status_text.h"
#include "tape/tape_file.h"
#include "tape/tape_reader.h"

#include <algorithm>

const std::shared_ptr<const std::vector<TapeBlock>>& NoTapeBlocks() {
    static const std::shared_ptr<const std::vector<TapeBlock>> none =
        std::make_shared<const std::vector<TapeBlock>>();
    return none;
}

TapeDeck tape;

namespace {
// A loader samples the EAR bit every few dozen T-states, over a thousand times a frame; a
// program that reads the keyboard does so a few times a frame.
constexpr uint32_t pollingReadsPerFrame = 300;
constexpr uint32_t quietReadsPerFrame = 100;
// The ROM's loader itself waits a second without reading once it hears the first edge.
constexpr int quietFramesBeforeStop = 100;

// What the status strip shows of the deck.
int64_t shownState = -1;
std::string shownText;
// What the deck has to tell the user, shown at the frame's end, outside the instruction that
// found it.
std::string pendingMessage;

// The deck's own block list, to add to: a copy while a captured machine shares it. Every list
// but the shared empty one is made as a list that may change.
std::vector<TapeBlock>& BlocksToChange() {
    if (tape.blocks.use_count() != 1) {
        tape.blocks = std::make_shared<std::vector<TapeBlock>>(*tape.blocks);
        tape.player.blocks = tape.blocks.get();
    }
    return const_cast<std::vector<TapeBlock>&>(*tape.blocks);
}

bool AtEnd() {
    return size_t(tape.player.block) >= TapeBlocks().size();
}

bool BetweenBlocks(const TapePlayer& player) {
    return player.phase == TapePhase::BlockStart || player.phase == TapePhase::Pause ||
           player.phase == TapePhase::PauseLow;
}

// Nothing but pauses and information is left: the tape has given all it has.
bool AtSignalEnd() {
    if (AtEnd()) return true;
    if (!BetweenBlocks(tape.player)) return false;
    TapePlayer ahead = tape.player;
    return SeekSignalBlock(ahead) == tapeNoSignal && size_t(ahead.block) >= TapeBlocks().size();
}

// A block with a signal is next, for a loader to wait for.
bool SignalAhead() {
    if (!BetweenBlocks(tape.player)) return true;
    TapePlayer ahead = tape.player;
    return SeekSignalBlock(ahead) >= 0;
}

size_t ImageSize(const std::vector<TapeBlock>& blocks) {
    size_t size = TzxImage({}).size();
    for (const TapeBlock& block : blocks)
        size += 1 + block.body.size();
    return size;
}

// The strip is rewritten only when what it shows changes, and its text made only when the
// deck's state moved on (a block's start, its pause, or within its signal): this runs at every
// frame end.
void ShowTapeStatus() {
    const int64_t part = tape.player.phase == TapePhase::BlockStart ? 0
                         : BetweenBlocks(tape.player)               ? 1
                                                                    : 2;
    const int64_t state =
        tape.inserted ? (int64_t(tape.player.block) << 40 | int64_t(TapeBlocks().size()) << 8 |
                         part << 1 | int64_t(tape.playing))
                      : -1;
    if (state == shownState) return;
    shownState = state;
    std::string text = TapeStatusText();
    if (text == shownText) return;
    shownText = std::move(text);
    ShowTapeStatusText(shownText);
}

void ReportGoingRound() {
    if (tape.goingRoundReported) return;
    tape.goingRoundReported = true;
    pendingMessage = "The tape in the deck goes round its blocks from block " +
                     std::to_string(tape.player.block + 1) +
                     " on without ever giving a signal, so it was stopped. The Tape Browser "
                     "moves it to another block.";
}

void StopMotor() {
    if (!tape.playing) return;
    tape.playing = false;
    tape.startedByItself = false;
    tape.quietSinceStop = false;
    const int64_t now = MachineTstates();
    tape.stoppedRemaining =
        tape.nextChange == tapeNever ? 0 : std::max<int64_t>(0, tape.nextChange - now);
    tape.nextChange = tapeNever;
    ShowTapeStatus();
}

void StartMotor(bool byItself) {
    if (!tape.inserted || tape.playing || AtEnd()) return;
    tape.playing = true;
    tape.startedByItself = byItself;
    tape.quietFrames = 0;
    tape.nextChange = MachineTstates() + tape.stoppedRemaining;
    ShowTapeStatus();
}

// The player was moved: the level is the one it stands at, and nothing is pending.
void Resynchronize() {
    tape.level = tape.pendingLevel = tape.player.level;
    if (tape.playing)
        tape.nextChange = MachineTstates();
    else
        tape.stoppedRemaining = 0;
    ShowTapeStatus();
}

// The tape at the start of a block, level low, nothing pending.
void Position(int32_t block) {
    StopMotor();
    StartTapePlayer(tape.player, TapeBlocks(), block);
    tape.level = tape.pendingLevel = false;
    tape.stoppedRemaining = 0;
    tape.quietSinceStop = true;
    tape.goingRoundReported = false;
    ShowTapeStatus();
}
} // namespace

void AdvanceTape(int64_t now) {
    tape.player.stopsIn48K = hardware.pagingKind == PagingKind::None || !paging.enabled;
    while (now >= tape.nextChange) {
        tape.level = tape.pendingLevel;
        TapeStep step;
        const TapeEvent event = NextTapeStep(tape.player, step);
        if (event != TapeEvent::Step) {
            if (event == TapeEvent::GoesRound) ReportGoingRound();
            tape.nextChange = now; // nothing pending when the motor starts again
            StopMotor();
            return;
        }
        tape.nextChange += step.tstates;
        tape.pendingLevel = step.level;
    }
}

void InsertTape(std::vector<TapeBlock> blocks, const std::string& name) {
    StopMotor();
    tape.blocks = std::make_shared<std::vector<TapeBlock>>(std::move(blocks));
    tape.imageSize = ImageSize(TapeBlocks());
    tape.inserted = true;
    tape.name = name;
    tape.changed = false;
    tape.fullReported = false;
    Position(0);
}

void EjectTape() {
    StopMotor();
    tape.blocks = NoTapeBlocks();
    tape.imageSize = 0;
    tape.inserted = false;
    tape.name.clear();
    tape.changed = false;
    tape.fullReported = false;
    Position(0);
}

void PlayTape() {
    tape.goingRoundReported = false;
    StartMotor(false);
}

bool TapeCanPlay() {
    return tape.inserted && !tape.playing && !AtEnd();
}

void StopTape() {
    StopMotor();
}

void RewindTape() {
    MoveTapeTo(0);
}

void MoveTapeTo(int32_t block) {
    if (!tape.inserted || block < 0 || size_t(block) > TapeBlocks().size()) return;
    const bool wasPlaying = tape.playing, byItself = tape.startedByItself;
    Position(block);
    if (wasPlaying) StartMotor(byItself);
}

void StartTapeByItself() {
    StartMotor(true);
}

int32_t TapeSeekLoadableBlock() {
    if (tape.playing) AdvanceTape(MachineTstates());
    const int32_t block = SeekSignalBlock(tape.player);
    if (block == tapeGoesRound) ReportGoingRound();
    if (block < 0) StopMotor();
    Resynchronize();
    return block < 0 ? -1 : block;
}

void TapeSkipBlockData() {
    FinishTapeBlockData(tape.player);
    Resynchronize();
}

bool AppendTapeBlock(TapeBlock block) {
    if (!tape.inserted) InsertTape({}, "");
    const size_t size = tape.imageSize + 1 + block.body.size();
    if (TapeBlocks().size() >= tapeLargestBlockCount || size > tapeLargestFileSize) {
        if (!tape.fullReported)
            pendingMessage = "The tape in the deck is full: a tape holds at most " +
                             std::to_string(tapeLargestBlockCount) + " blocks and " +
                             std::to_string(tapeLargestFileSize >> 20) +
                             " MB. The program's further saves are not taken; the " +
                             std::to_string(TapeBlocks().size()) +
                             " blocks on the tape are kept (File > Save Tape As writes them "
                             "to a file).";
        tape.fullReported = true;
        return false;
    }
    const bool atEnd = AtEnd() && tape.player.phase == TapePhase::BlockStart;
    BlocksToChange().push_back(std::move(block));
    tape.imageSize = size;
    if (atEnd) tape.player.block = int32_t(TapeBlocks().size());
    tape.changed = true;
    ShowTapeStatus();
    return true;
}

int32_t TapeCurrentBlock() {
    return tape.player.block;
}

void DeckEndOfFrame() {
    const uint32_t reads = tape.earReads;
    tape.earReads = 0;
    if (!pendingMessage.empty()) {
        const std::string message = std::move(pendingMessage);
        pendingMessage.clear();
        currentPlatform->ShowMessage(message, MessageIcon::Exclamation);
    }
    if (!tape.inserted) return;
    if (tape.playing) {
        AdvanceTape(MachineTstates());
        if (tape.startedByItself && reads < quietReadsPerFrame) {
            if (++tape.quietFrames >= quietFramesBeforeStop) {
                StopMotor();
                tape.quietSinceStop = true; // the next loader to poll starts it again
            }
        } else {
            tape.quietFrames = 0;
        }
    } else if (reads < quietReadsPerFrame) {
        tape.quietSinceStop = true;
    } else if (reads >= pollingReadsPerFrame && tape.quietSinceStop && SignalAhead()) {
        StartMotor(true);
    }
    ShowTapeStatus();
}

void RefreshTapeStatus() {
    shownState = -1;
    shownText.clear();
    ShowTapeStatusText("");
    ShowTapeStatus();
}

std::string TapeStatusText() {
    if (!tape.inserted) return {};
    const size_t count = TapeBlocks().size();
    if (!tape.playing && AtSignalEnd())
        return "Tape: at the end, " + std::to_string(count) + (count == 1 ? " block" : " blocks");
    const size_t block = std::min(size_t(tape.player.block) + 1, count);
    const bool atChoice = !tape.playing && tape.player.block > 0 &&
                          size_t(tape.player.block) <= count &&
                          TapeBlocks()[size_t(tape.player.block) - 1].id == 0x28;
    return "Tape: block " + std::to_string(block) + " of " + std::to_string(count) +
           (tape.playing ? ", playing"
            : atChoice   ? ", stopped at a choice (Tape Browser)"
                         : ", stopped");
}
