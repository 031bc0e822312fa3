/*
 * Turns a tape file into blocks for the deck, and the deck's blocks back into a file, choosing the
 * format by the last four characters of the name and, when reading, also by the signature in the
 * bytes. Reading hands the work to the WAV, PZX or TAP/TZX reader and shows that reader's reason
 * if it refuses. Saving first builds the whole image in memory, except for a recording, and then
 * writes it. The tape's name and changed mark are updated only after the write succeeds, so a
 * failed save still counts as unsaved.
 */
#include "tape/tape_file.h"

#include "platform/atomic_file.h"
#include "platform/platform.h"
#include "platform/user_file.h"
#include "tape/pzx_format.h"
#include "tape/pzx_reader.h"
#include "tape/pzx_writer.h"
#include "tape/tape_deck.h"
#include "tape/tape_reader.h"
#include "tape/wav_reader.h"
#include "tape/wav_writer.h"

#include <algorithm>
#include <cctype>

namespace {

// Gives "GAME.TZX" as ".tzx"; a path shorter than four characters comes back whole. The lambda
// takes unsigned char because tolower is undefined for negative values.
std::string LowerEnding(const std::string& path) {
    std::string ending = path.size() >= 4 ? path.substr(path.size() - 4) : path;
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ending;
}

// reason is a clause with no capital or full stop; both are added here. An empty one has no first
// character to change.
void ReportRefusedTape(const std::string& path, std::string reason) {
    if (!reason.empty()) reason[0] = char(std::toupper(uint8_t(reason[0])));
    currentPlatform->ShowMessage("The tape file '" + path + "' could not be opened.\n\n" + reason +
                                     ".\n\nThe tape in the deck was left as it was.",
                                 MessageIcon::Exclamation);
}

} // namespace

bool ReadTapeFile(const std::string& path, std::vector<TapeBlock>& blocks) {
    std::vector<uint8_t> bytes;
    std::string reason;
    // The chain below stops at the first failure, so bytes are parsed only after ReadUserFile has
    // succeeded. A PZX signature wins over any name but .wav.
    const std::string ending = LowerEnding(path);
    // A recording is read piece by piece, whatever its size.
    const bool read = ending == ".wav"
                          ? ReadWavTapeFile(path, blocks, reason)
                          : ReadUserFile(path, tapeLargestFileSize, bytes, reason) &&
                                (ending == ".pzx" || HasPzxSignature(bytes)
                                     ? ReadPzxImage(bytes, blocks, reason)
                                     : ReadTapeImage(bytes, ending == ".tzx", blocks, reason));
    if (!read) {
        ReportRefusedTape(path, reason);
        return false;
    }
    return true;
}

// A body holds everything after the ID byte, length fields included, so copying it back keeps even
// the blocks that make no signal. The header ends with version 1.20.
std::vector<uint8_t> TzxImage(const std::vector<TapeBlock>& blocks) {
    std::vector<uint8_t> image = {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20};
    for (const TapeBlock& block : blocks) {
        image.push_back(block.id);
        image.insert(image.end(), block.body.begin(), block.body.end());
    }
    return image;
}

// On a refusal, image may already hold the blocks before the refused one, so it must not be
// written.
bool TapImage(const std::vector<TapeBlock>& blocks, std::vector<uint8_t>& image,
              std::string& reason) {
    image.clear();
    for (size_t i = 0; i < blocks.size(); ++i) {
        const TapeBlock& block = blocks[i];
        if (block.id != 0x10) {
            reason = "block " + std::to_string(i + 1) + " (" + TapeBlockKindName(block.id) +
                     ") is not a standard speed data block";
            return false;
        }
        // The length goes low byte first: 6914 bytes are 0x1B02, stored as 02 1B. The block's
        // pause has no place in a TAP file and is dropped.
        std::span<const uint8_t> data = block.Data();
        image.push_back(uint8_t(data.size()));
        image.push_back(uint8_t(data.size() >> 8));
        image.insert(image.end(), data.begin(), data.end());
    }
    return true;
}

bool SaveTapeFile(const std::string& path) {
    std::vector<uint8_t> image;
    std::string reason;
    const std::string ending = LowerEnding(path);
    if (ending == ".wav") {
        if (!SaveTapeAsWav(TapeBlocks(), path, reason)) {
            currentPlatform->ShowMessage("The tape could not be saved as the recording '" + path +
                                             "': " + reason +
                                             ". Any file already there was left as it was.",
                                         MessageIcon::Exclamation);
            return false;
        }
        tape.changed = false;
        tape.name = FileNameOnly(path);
        return true;
    }
    if (ending == ".pzx") {
        if (!PzxImage(TapeBlocks(), image, reason)) {
            currentPlatform->ShowMessage("The tape cannot be saved as a PZX file: " + reason +
                                             ". Save it as a TZX file to keep every block.",
                                         MessageIcon::Exclamation);
            return false;
        }
    } else if (ending == ".tap") {
        if (!TapImage(TapeBlocks(), image, reason)) {
            currentPlatform->ShowMessage(
                "The tape cannot be saved as a TAP file: " + reason +
                    ", and a TAP file holds nothing else. Save it as a TZX file to keep every "
                    "block.",
                MessageIcon::Exclamation);
            return false;
        }
    } else {
        image = TzxImage(TapeBlocks());
    }
    if (!WriteFileAtomically(path, image, reason)) {
        currentPlatform->ShowMessage("The tape file '" + path + "' could not be saved: " + reason +
                                         ". Any file already there was left as it was.",
                                     MessageIcon::Exclamation);
        return false;
    }
    tape.changed = false;
    tape.name = FileNameOnly(path);
    return true;
}
