// Feeds every input to the tape readers, as TAP, TZX, PZX and a WAV recording, and plays what
// they accept. Besides the sanitizers' checks: a refusal leaves the blocks given as they were,
// no tape keeps the player busy without time passing (a tape that goes round is given up
// within the player's count of idle moves, each of which a step of no length takes at least
// one of), and a PZX tape written out as PZX reads back to the same signal.
#include "tape/pzx_reader.h"
#include "tape/pzx_writer.h"
#include "tape/tape_player.h"
#include "tape/tape_reader.h"
#include "tape/wav_reader.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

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

// The first holds of the signal, as (level, T-states) with holds of one level joined.
std::vector<std::pair<bool, uint64_t>> Signal(const std::vector<TapeBlock>& blocks) {
    std::vector<std::pair<bool, uint64_t>> holds;
    TapePlayer player;
    StartTapePlayer(player, blocks, 0);
    bool level = false;
    TapeStep step;
    for (int i = 0; i < largestSteps; ++i) {
        const TapeEvent event = NextTapeStep(player, step);
        if (event == TapeEvent::End || event == TapeEvent::GoesRound) break;
        if (event != TapeEvent::Step) continue;
        if (step.tstates > 0) {
            if (!holds.empty() && holds.back().first == level)
                holds.back().second += step.tstates;
            else
                holds.emplace_back(level, step.tstates);
        }
        level = step.level;
    }
    return holds;
}

template <class Reader> bool Read(Reader read, std::vector<TapeBlock>& blocks) {
    blocks.assign(1, TapeBlock());
    blocks[0].id = 0x30;
    std::string reason;
    if (read(blocks, reason)) return true;
    if (blocks.size() != 1 || blocks[0].id != 0x30 || reason.empty()) {
        std::fprintf(stderr, "a refused tape changed the blocks or gave no reason\n");
        std::abort();
    }
    return false;
}

void CheckPzx(std::span<const uint8_t> file) {
    std::vector<TapeBlock> blocks;
    if (!Read([&](auto& b, auto& r) { return ReadPzxImage(file, b, r); }, blocks)) return;
    std::vector<uint8_t> image;
    std::string reason;
    if (!PzxImage(blocks, image, reason)) return;
    std::vector<TapeBlock> again;
    if (!Read([&](auto& b, auto& r) { return ReadPzxImage(image, b, r); }, again)) {
        std::fprintf(stderr, "a PZX file written from a tape was refused\n");
        std::abort();
    }
    if (Signal(again) != Signal(blocks)) {
        std::fprintf(stderr, "a PZX file written from a tape plays another signal\n");
        std::abort();
    }
}

void Check(std::span<const uint8_t> file, bool tzx) {
    std::vector<TapeBlock> blocks;
    if (!Read([&](auto& b, auto& r) { return ReadTapeImage(file, tzx, b, r); }, blocks)) return;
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
    CheckPzx(file);
    std::vector<TapeBlock> blocks;
    if (Read([&](auto& b, auto& r) { return ReadWavImage(file, b, r); }, blocks))
        Play(blocks, false);
    return 0;
}
