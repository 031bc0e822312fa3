/*
 * Plays a tape through a TapePlayer and stores the signal as a WAV file. SaveTapeAsWav first
 * writes a header for no samples, then turns the player's steps into samples that go out in
 * pieces, and last writes the header again with the real count. The place of a sample follows from
 * the total time since the start, not from the pulse it falls in.
 */
#include "tape/wav_writer.h"

#include "platform/atomic_file.h"
#include "tape/tape_player.h"

#include <array>

namespace {
constexpr size_t headerSize = 44;
constexpr uint64_t longestSamples = uint64_t(wavTapeLongestHours) * 3600 * wavTapeRate;

// Lowest byte first, as RIFF keeps its numbers: 44100 is 0xAC44 and is stored as 44 AC 00 00.
void Put(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

std::array<uint8_t, headerSize> Header(uint32_t dataBytes) {
    std::array<uint8_t, headerSize> h{'R', 'I', 'F', 'F', 0,   0,   0,   0, 'W', 'A', 'V',
                                      'E', 'f', 'm', 't', ' ', 16,  0,   0, 0,   1,   0,
                                      1,   0,   0,   0,   0,   0,   0,   0, 0,   0,   1,
                                      0,   8,   0,   'd', 'a', 't', 'a', 0, 0,   0,   0};
    // RIFF's size leaves out the first 8 bytes of the file, so it is 36 plus the samples.
    Put(&h[4], uint32_t(headerSize - 8 + dataBytes), 4);
    Put(&h[24], wavTapeRate, 4);
    Put(&h[28], wavTapeRate, 4); // one byte a sample
    Put(&h[40], dataBytes, 4);
    return h;
}
} // namespace

bool SaveTapeAsWav(const std::vector<TapeBlock>& blocks, const std::string& path,
                   std::string& reason) {
    AtomicFileWriter file;
    if (!file.Open(path, reason) || !file.Write(Header(0))) {
        if (reason.empty()) reason = file.Failure();
        return false;
    }
    TapePlayer player;
    StartTapePlayer(player, blocks, 0);
    bool level = false;
    // Sample n stands at n * 3 500 000 / 44 100 = n * 5000 / 63 T-states.
    uint64_t samples = 0, tstates = 0;
    std::vector<uint8_t> piece;
    piece.reserve(1u << 16);
    TapeStep step;
    bool written = true;
    for (TapeEvent event; written && (event = NextTapeStep(player, step)) != TapeEvent::End &&
                          event != TapeEvent::GoesRound;) {
        if (event == TapeEvent::Stop) continue; // played on, as a recording does
        tstates += step.tstates;
        // Comparing totals keeps rounding from adding up: a first pulse of 2168 T-states gives
        // 2168 * 63 / 5000 = 27.3, so samples 0 to 27 are written.
        for (; written && samples * 5000 < tstates * 63; ++samples) {
            piece.push_back(level ? wavTapeHigh : wavTapeLow);
            if (piece.size() == piece.capacity()) {
                written = file.Write(piece);
                piece.clear();
            }
        }
        // Six hours are 952 560 000 samples, a count that still fits the header's 32-bit sizes.
        if (samples > longestSamples) {
            reason = "the tape plays for more than " + std::to_string(wavTapeLongestHours) +
                     " hours (its blocks may go round for ever), longer than a recording of it is "
                     "made for";
            file.Abandon();
            return false;
        }
        // A step's time passes at the level before it; its own level holds from the next step on.
        level = step.level;
    }
    file.Write(piece);
    file.WriteAt(0, Header(uint32_t(samples)));
    return file.Commit(reason);
}
