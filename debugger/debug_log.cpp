/*
 * Write makes room before it appends, so the queue stays within limit; Take moves the strings out
 * and clears the dropped count with them, so a batch reports only its own losses.
 */
#include "debugger/debug_log.h"

#include <utility>

void DebugLog::Write(std::string line) {
    if (lines.size() == limit) {
        lines.pop_front();
        ++dropped;
    }
    lines.push_back(std::move(line));
}

std::vector<std::string> DebugLog::Take() {
    std::vector<std::string> taken;
    taken.reserve(lines.size() + 1);
    if (dropped) taken.push_back("(" + std::to_string(dropped) + " earlier lines dropped)");
    for (std::string& line : lines)
        taken.push_back(std::move(line));
    lines.clear();
    dropped = 0;
    return taken;
}
