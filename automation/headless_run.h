#pragma once
// A headless run from its start to its exit status: the machine started and the file opened,
// frames run until --frames, --until-pc or --timeout ends them, the text typed once the machine
// is ready for keys, and the files the options ask for written at the end, however the run
// ended.
#include "automation/headless_options.h"
#include "automation/headless_outputs.h"
#include "automation/typed_text.h"

#include <optional>
#include <string>
#include <vector>

class HeadlessRunPlatform;

// The machine as a run drives it; headless_machine.h is the Spectrum's.
class HeadlessMachine {
  public:
    virtual ~HeadlessMachine() = default;
    // Each false when refused, the reason already shown through the platform. With sound,
    // each frame's sound goes to the platform's wave device.
    virtual bool Start(int model, bool exact, bool sound) = 0;
    // As File > Open opens it, a tape loading by itself.
    virtual bool Open(const std::string& path) = 0;
    virtual bool Save(const std::string& path) = 0;
    // Every instruction from now on to the trace, with the labels' names (none when empty);
    // finished at the end, when the file is put in place.
    virtual bool StartTrace(const std::string& path, const std::string& labels) = 0;
    virtual bool FinishTrace() = 0;

    // Past the boot and a tape's load.
    virtual bool ReadyForKeys() const = 0;
    virtual void Type(const KeyStroke& stroke) = 0;
    // One frame, or up to an instruction at stopAt about to run (true then: the frame is cut
    // short there).
    virtual bool RunFrame(std::optional<uint16_t> stopAt) = 0;
    // The platform's picture brought up to date with the screen.
    virtual void ShowPicture() = 0;

    // Memory as paged in, and the 6912 bytes of the screen shown.
    virtual uint8_t Peek(uint16_t address) const = 0;
    virtual std::vector<uint8_t> ScreenMemory() const = 0;
};

// Returns the exit status (HeadlessStatus, or the byte --exit-code names).
int RunHeadless(const HeadlessOptions& options, HeadlessMachine& machine, HeadlessOutputs& outputs,
                HeadlessRunPlatform& platform);
