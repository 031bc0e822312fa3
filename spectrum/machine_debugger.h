#pragma once
// The debugger over the running machine: what its window shows and commands, the trace, and
// what the frame loop asks of it. While it is engaged the frame loop runs the debugger's own
// loop (spectrum/debugger_loop.cpp): the same instructions, with breakpoints, steps and the
// trace checked between them and memory and port accesses noted on their bus. Otherwise, and
// while nothing but the window is open, the machine's own loop runs untouched.
//
// Commands take effect as the machine runs on: a step or Continue returns at once, and the
// frame loop stops the machine again where the step ends.
//
// A run without a window traces with StartTrace, RunDebuggedFrame (spectrum/frame_loop.h) for
// each frame and StopTrace; labels for it are loaded with LoadSessionLabels(Session(), ...).
#include "debugger/debug_target.h"
#include "debugger/step_plan.h"
#include "debugger/trace_file.h"
#include "spectrum/debugger_history.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class MachineDebugger final : public DebugTarget {
  public:
    uint16_t Register(RegisterId id) const override;
    uint8_t Peek(uint16_t address) const override;
    int BankAt(uint16_t address) const override;
    uint64_t FrameNumber() const override;
    uint32_t FrameTstate() const override;

    DebugSession& Session() override { return session; }
    bool Stopped() const override { return stopped; }
    uint64_t StopCount() const override { return stopCount; }
    std::string StopReason() const override { return stopReason; }
    bool ExactTiming() const override;
    MachineInfo Info() const override;

    void SetRegister(RegisterId id, uint16_t value) override;
    void Poke(uint16_t address, uint8_t value) override;
    std::vector<int> Banks() const override;
    uint8_t PeekBank(int bank, uint16_t offset) const override;
    void PokeBank(int bank, uint16_t offset, uint8_t value) override;

    void Break() override;
    void Continue() override;
    void StepInto() override;
    void StepOver() override;
    void StepOut() override;
    void RunTo(uint16_t address) override;
    void StepFrame() override;
    bool CanStepBack() const override;
    void StepBack() override;
    void StepBackFrame() override;

    // Whether the frame loop hands its frames to RunInstructions; asked once a frame.
    bool Engaged() const {
        return windowOpen || stopped || breakRequested || plan.Active() != StepPlan::Mode::None ||
               trace.IsOpen() || session.breakpoints.Armed();
    }
    // The window is open: the history for stepping back is kept from the next frame on. Once
    // it closes with nothing else engaged, the history is given up.
    void SetWindowOpen(bool open);
    // Called as the machine stops, from within the frame loop (to show the window).
    void SetStopListener(std::function<void()> listener) { stopListener = std::move(listener); }

    // A trace of every instruction run from now on into the file, with the session's labels,
    // until StopTrace. False with the reason when the file cannot be made; a trace already
    // open is ended first.
    bool StartTrace(const std::string& path, std::string& reason);
    // Ends the trace and puts the file in place; false with the reason when it could not be
    // written (nothing is left then).
    bool StopTrace(std::string& reason);
    bool Tracing() const { return trace.IsOpen(); }
    const std::string& TracePath() const { return trace.Path(); }

    // The frame loop's part. The instructions of the present frame from where the machine
    // stands: true when they are done, false when the debugger stopped the machine (before
    // the instruction at PC, or before a simplified frame end that accepts an interrupt).
    bool RunInstructions();
    // Forgets the stop, the steps under way, the history and the point in the frame: for a
    // machine set up afresh (and for tests).
    void Reset();

  private:
    bool KeepsHistory() const { return windowOpen || stopped || session.breakpoints.Armed(); }
    template <bool Exact> bool RunChecked();
    void WatchAccesses();
    bool AtBoundary(bool interruptNext);
    void NoteInterrupt();
    void Trace(bool interrupt);
    void Stop(std::string reason);
    void Resume();
    // The value into the machine, as the run had it at the point.
    void RestoreAt(const Machine& value, RunPoint at);
    bool ReplayTo(RunPoint target);
    bool LastPointOf(uint64_t frame, RunPoint& last);
    // Back to where the machine stopped, after a step back that found nothing to go to.
    void ReturnToStop(RunPoint stoppedAt);

    DebugSession session;
    StepPlan plan;
    TraceFile trace;
    StepHistory history;
    // The machine as it stopped, to see what was changed meanwhile, and room to look.
    std::unique_ptr<Machine> stopState, scratch;
    std::function<void()> stopListener;

    bool windowOpen = false, stopped = false, breakRequested = false;
    uint64_t stopCount = 0;
    std::string stopReason;

    // Where the machine is: the frame as the debugger counts them and the steps its loop has
    // taken in it (a frame the machine's own loop runs has no stop in it to count for).
    RunPoint point;
    bool pointKnown = false;
    int64_t frameBase = -1; // frameClock.tstateFrameBase of the frame point is in
    bool resuming = false;  // the next boundary is the one the machine stopped at
    bool replaying = false; // running to replayTarget, checking and writing nothing
    RunPoint replayTarget;
    bool replayToFrameEnd = false;
};

extern MachineDebugger machineDebugger;

// RunMachine's wait while the debugger has the machine stopped: events go on being handled,
// and the frames' schedule starts afresh after.
void WaitWhileDebuggerStopped();
