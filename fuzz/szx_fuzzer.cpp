// Feeds every input to the SZX reader. Besides the sanitizers' checks: a refusal gives a reason
// and leaves the snapshot as it was, and what the reader accepts is written and read back the
// same.
#include "snapshots/szx_file.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
// Kept between inputs, so that a large value is not built for each.
std::unique_ptr<SzxSnapshot> snapshot, untouched, reread;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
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
