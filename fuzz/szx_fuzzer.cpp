// Feeds every input to the SZX reader and then to the loader. Besides the sanitizers' checks:
// a refusal gives a reason and leaves the snapshot as it was, and what the reader accepts is
// written and read back the same; a file the loader refuses leaves the machine exactly as it
// was and says so in one message box, and a machine it loads runs a frame.
#include "fuzz_machine.h"
#include "snapshots/szx.h"
#include "snapshots/szx_file.h"
#include "spectrum/frame_loop.h"
#include "spectrum/machine.h"
#include "spectrum/models.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
// Kept between inputs, so that a large value is not built for each.
std::unique_ptr<SzxSnapshot> snapshot, untouched, reread;
std::unique_ptr<Machine> before, after;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void CheckLoader(std::span<const uint8_t> file) {
    // Each input starts from the same machine, one of the five by the input's length.
    SelectModel(Model(file.size() % 5));
    FuzzPlatform().messages.clear();
    Capture(*before);
    if (LoadSZXFromBytes(file, "fuzz.szx")) {
        RunFrame();
        return;
    }
    Capture(*after);
    if (!(*after == *before)) Fail("the loader refused a file but changed the machine");
    if (FuzzPlatform().messages.size() != 1) Fail("the loader refused a file without one message");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetUpFuzzMachine();
    before = std::make_unique<Machine>();
    after = std::make_unique<Machine>();
    untouched = std::make_unique<SzxSnapshot>();
    untouched->cpu.pc = 0x1234;
    untouched->skippedBlocks = -1;
    snapshot = std::make_unique<SzxSnapshot>();
    reread = std::make_unique<SzxSnapshot>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    *snapshot = *untouched;
    std::string reason;
    CheckLoader(std::span(data, size));
    if (!ParseSzx(std::span(data, size), *snapshot, reason)) {
        if (reason.empty()) Fail("the reader refused a file without a reason");
        if (!(*snapshot == *untouched)) Fail("the reader refused a file but changed the snapshot");
        return 0;
    }
    if (!ParseSzx(WriteSzx(*snapshot), *reread, reason)) Fail(reason.c_str());
    snapshot->skippedBlocks = 0; // nothing is written for them
    if (!(*reread == *snapshot)) Fail("a written file read back differently");
    return 0;
}
