/*
 * Puts together one headless machine per process: dummy ROM images go into a temporary folder, the
 * recording platform is pointed at that folder, and only then are the colours, sound, model and
 * keyboard set up.
 */
#include "fuzz_machine.h"

#include "machine/display.h"
#include "machine/keyboard.h"
#include "sound/ay.h"
#include "spectrum/models.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

RecordingPlatform& FuzzPlatform() {
    static RecordingPlatform platform;
    return platform;
}

void SetUpFuzzMachine() {
    char pattern[] = "/tmp/mirelt-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    // Constructed before the handler is registered, so at exit the folder is removed while this
    // string still exists.
    static std::string folder = pattern;
    std::atexit([] { std::filesystem::remove_all(folder); });
    const char* const names[] = {"spectrum.rom", "zx128_0.rom",  "zx128_1.rom",  "plus2_0.rom",
                                 "plus2_1.rom",  "plus2a_0.rom", "plus2a_1.rom", "plus2a_2.rom",
                                 "plus2a_3.rom", "plus3_0.rom",  "plus3_1.rom",  "plus3_2.rom",
                                 "plus3_3.rom"};
    // 0xC9 is the Z80's RET, so a call into one of these 16K images returns at once.
    std::vector<unsigned char> rom(16384, 0xC9);
    for (const char* name : names) {
        std::string path = std::string(pattern) + "/" + name;
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file || std::fwrite(rom.data(), 1, rom.size(), file) != rom.size()) std::abort();
        std::fclose(file);
    }
    FuzzPlatform().programFolder = pattern;
    currentPlatform = &FuzzPlatform();
    BuildColourTables();
    AYInit(1773000, 22050);
    SelectModel(Model::Spectrum48K);
    ReleaseAllKeys();
}
