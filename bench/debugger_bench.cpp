// The booted 48K ROM under the debugger, unpaced: with breakpoints of several kinds set that
// never stop it (so each instruction, memory access and port access is checked), and with
// every instruction traced to a file. Without breakpoints the machine's own loop runs, as the
// machine rows measure.
#include "bench/bench.h"
#include "bench/headless_platform.h"
#include "spectrum/machine_debugger.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

double Seconds(int frames) {
    const auto start = std::chrono::steady_clock::now();
    RunHeadlessFrames(frames);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    return seconds.count();
}

void SetBreakpoints() {
    BreakpointSet& breakpoints = machineDebugger.Session().breakpoints;
    Breakpoint execute;
    execute.first = execute.last = 0xFFFF;
    breakpoints.Add(execute);
    std::string error;
    ParseExpression("A == 0x10 && HL >= 0x8000", nullptr, execute.condition, error);
    execute.first = execute.last = 0x0000;
    breakpoints.Add(execute);
    Breakpoint write;
    write.kind = BreakKind::Write;
    write.first = 0x0000;
    write.last = 0x3FFF;
    breakpoints.Add(write);
    Breakpoint read = write;
    read.kind = BreakKind::Read;
    read.first = read.last = 0x3FFF;
    breakpoints.Add(read);
    Breakpoint port;
    port.kind = BreakKind::PortOut;
    port.portValue = 0x1234;
    breakpoints.Add(port);
}

std::vector<BenchRow> BenchDebugger() {
    StartHeadlessMachine(0);
    if (headlessPlatform.messages > 0) return {{"debugger 48K booted ROM", 0, "-", "no ROM"}};
    RunHeadlessFrames(150); // boot to the BASIC prompt
    std::vector<BenchRow> rows;

    SetBreakpoints();
    constexpr int frames = 5000;
    const double perSecond = frames / Seconds(frames);
    rows.push_back({"debugger 48K booted ROM, 5 breakpoints, frames", perSecond, "frames/s",
                    std::to_string(frames) + " frames"});
    rows.push_back({"debugger 48K booted ROM, 5 breakpoints, speed", perSecond / 50, "x real",
                    "target >= 100"});
    machineDebugger.Session().breakpoints.Clear();

    const std::string path =
        (std::filesystem::temp_directory_path() / "mirelt-bench.trace").string();
    std::string reason;
    if (machineDebugger.StartTrace(path, reason)) {
        const double traced = Seconds(50);
        machineDebugger.StopTrace(reason);
        std::filesystem::remove(path);
        rows.push_back({"debugger trace, 1 s of the booted ROM", traced * 1000, "ms",
                        "every instruction to a file; target well under 1000"});
    } else {
        rows.push_back({"debugger trace, 1 s of the booted ROM", 0, "-", reason});
    }
    machineDebugger.Reset();
    return rows;
}

} // namespace

MIRELT_BENCH(debugger, BenchDebugger);
