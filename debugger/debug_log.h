#pragma once
// The lines the debugger writes while the machine runs (log-only breakpoints), kept until the
// window or a headless run takes them. A program that hits a log point in every instruction
// must not fill memory: past the limit the oldest lines go, and they are counted.
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

class DebugLog {
  public:
    static constexpr size_t limit = 10000;

    void Write(std::string line);
    // The lines written since the last call, oldest first; when some were dropped, a line
    // saying how many comes first.
    std::vector<std::string> Take();
    bool Empty() const { return lines.empty() && dropped == 0; }

  private:
    std::deque<std::string> lines;
    size_t dropped = 0;
};
