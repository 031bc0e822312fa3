// Feeds every input to the tape reader, as TAP and as TZX, and plays what it accepts. Besides
// the sanitizers' checks: a refusal leaves the blocks given as they were, and no tape keeps
// the player busy without time passing: a tape that goes round is given up within the
// player's count of idle moves, each of which a step of no length takes at least one of.
#include "tape/tape_player.h"
#include "tape/tape_reader.h"

#include <cstdio>
#include <cstdlib>

namespace {
// Far more than a step per T-state of a long tape would be; the fuzzer wants many inputs.
constexpr int largestSteps = 1 << 20;

void Play(const std::vector<TapeBlock>& blocks, bool stopsIn48K) {
    TapePlayer player;
    player.stopsIn48K = stopsIn48K;
    StartTapePlayer(player, blocks, 0);
    TapeStep step;
    uint32_t timeless = 0;
    for (int i = 0; i < largestSteps; ++i) {
        const TapeEvent event = NextTapeStep(player, step);
        if (event == TapeEvent::End || event == TapeEvent::GoesRound) return;
        if (event == TapeEvent::Stop) continue; // the next play starts after the stop block
        timeless = step.tstates == 0 ? timeless + 1 : 0;
        if (timeless > tapeLargestIdleMoves) {
            std::fprintf(stderr, "the player gave %u steps without time passing\n", timeless);
            std::abort();
        }
    }
}

void Check(std::span<const uint8_t> file, bool tzx) {
    std::vector<TapeBlock> blocks(1);
    blocks[0].id = 0x30;
    std::string reason;
    if (!ReadTapeImage(file, tzx, blocks, reason)) {
        if (blocks.size() != 1 || blocks[0].id != 0x30 || reason.empty()) {
            std::fprintf(stderr, "a refused tape changed the blocks or gave no reason\n");
            std::abort();
        }
        return;
    }
    Play(blocks, file.size() & 1);
    // Seeking as the loader trap does must end too.
    TapePlayer player;
    StartTapePlayer(player, blocks, 0);
    for (int i = 0; i < 1000 && SeekSignalBlock(player) >= 0; ++i)
        FinishTapeBlockData(player);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> file(data, size);
    Check(file, false);
    Check(file, true);
    return 0;
}
