#pragma once
// The signal a tape plays, as the player gives it: holds of one level, joined where the level
// stays, from the first block to the tape's end, on past stop blocks.
#include "tape/tape_player.h"

#include <cstdint>
#include <ostream>
#include <vector>

struct Hold {
    bool level;
    uint64_t tstates;
    bool operator==(const Hold&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Hold& hold) {
    return out << (hold.level ? "high " : "low ") << hold.tstates;
}

// Holds of no length vanish; a hold of the level before joins it.
inline void AddHold(std::vector<Hold>& holds, bool level, uint64_t tstates) {
    if (tstates == 0) return;
    if (!holds.empty() && holds.back().level == level)
        holds.back().tstates += tstates;
    else
        holds.push_back({level, tstates});
}

inline std::vector<Hold> PlayedSignal(const std::vector<TapeBlock>& blocks) {
    std::vector<Hold> holds;
    TapePlayer player;
    StartTapePlayer(player, blocks, 0);
    bool level = false;
    TapeStep step;
    for (TapeEvent event;
         (event = NextTapeStep(player, step)) != TapeEvent::End && event != TapeEvent::GoesRound;) {
        if (event != TapeEvent::Step) continue;
        AddHold(holds, level, step.tstates);
        level = step.level;
    }
    return holds;
}
