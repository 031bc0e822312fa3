#pragma once
// The command line of a headless run, `mirelt --headless [OPTIONS] [FILE]`: what to load, how
// long to run, what to type and what to write at the end, and the exit statuses a script tests.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class HeadlessStatus : int {
    finished = 0,    // or the byte that --exit-code names
    fileFailed = 1,  // a file could not be read or written
    badUsage = 2,    // an unknown option, a bad number, a value missing
    untilNotMet = 3, // --until-pc was not reached within the frames
    timedOut = 124,  // --timeout passed, as timeout(1) reports it
};

// Frames run when neither --frames nor an --until condition that is met ends the run.
inline constexpr uint32_t headlessDefaultFrames = 3000;

struct MemoryDump {
    uint16_t address = 0;
    uint32_t length = 0; // 1 to 65536, never past 0xFFFF
    std::string path;
    bool operator==(const MemoryDump&) const = default;
};

struct HeadlessOptions {
    int model = 0; // the model numbers the machine uses: 0 48K, 1 128, 2 +2, 3 +2A, 4 +3
    bool exact = false;
    std::optional<uint32_t> frames;
    std::optional<uint16_t> untilPc;
    std::string type;                     // UTF-8, "\n" already turned into a newline (ENTER)
    std::vector<std::string> screenshots; // each .png or .scr
    std::string save;                     // .sna, .z80 or .szx
    std::vector<MemoryDump> dumps;
    std::string wav;
    std::optional<uint16_t> exitCodeAddress;
    std::optional<double> timeoutSeconds;
    std::string trace, labels;
    std::string file; // to open as File > Open opens it; may be empty
    bool operator==(const HeadlessOptions&) const = default;
};

struct HeadlessCommand {
    enum class Action { Run, ShowHelp, Refuse };
    Action action = Action::Run;
    HeadlessOptions options;
    std::string problem; // for Refuse: what was wrong, without the program's name
};

// True when the arguments (after the program's name) ask for a headless run.
bool AsksForHeadlessRun(const std::vector<std::string>& arguments);
// The arguments after the program's name, --headless among them. Each option takes its value
// as the next argument or after "="; numbers are decimal or 0x hex; "--" ends the options.
HeadlessCommand ParseHeadlessCommand(const std::vector<std::string>& arguments);
std::string HeadlessUsageText(const std::string& programName);
