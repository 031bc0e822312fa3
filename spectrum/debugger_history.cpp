/*
 * Keeps captures in a ring ordered by strictly rising point; recording trims from the newest end,
 * and lookups walk back from it.
 */
#include "spectrum/debugger_history.h"

void StepHistory::Record(RunPoint point) {
    while (count > 0 && !(At(count - 1).point < point))
        --count;
    // With first 0 and count 150, first becomes 1 and At(149) wraps to slot 0, reusing the oldest
    // entry's Machine.
    if (count == capacity) {
        first = (first + 1) % capacity;
        --count;
    }
    Entry& entry = At(count++);
    entry.point = point;
    if (!entry.machine) entry.machine = std::make_unique<Machine>();
    Capture(*entry.machine);
}

const Machine* StepHistory::Before(RunPoint point, RunPoint& at) const {
    for (size_t index = count; index-- > 0;) {
        const Entry& entry = At(index);
        // Points only fall from here on, so no older entry can be in the wanted frame.
        if (entry.point.frame < point.frame) return nullptr;
        if (entry.point <= point) {
            at = entry.point;
            return entry.machine.get();
        }
    }
    return nullptr;
}

void StepHistory::DropAfter(RunPoint point) {
    while (count > 0 && point < At(count - 1).point)
        --count;
}

void StepHistory::Release() {
    count = 0;
    for (Entry& entry : entries)
        entry.machine.reset();
}
