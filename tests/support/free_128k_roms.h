#pragma once
// The free ROMs of the 128K models for the tests: Mirelt's own start-up ROM (built beside the
// program) and the free 48K BASIC, put into a program folder as the build puts them beside the
// program, so that a model without its own images runs on them.
#include "support/free_rom.h"

#include <filesystem>
#include <string>

inline const std::string startupROM = MIRELT_BINARY_DIR "/bin/startup128.rom";

inline void InstallFree128KROMs(const std::string& folder) {
    for (const auto& [from, name] : {std::pair{startupROM, "/startup128.rom"},
                                     std::pair{std::string(freeROM), "/freebasic.rom"}})
        std::filesystem::copy_file(from, folder + name,
                                   std::filesystem::copy_options::overwrite_existing);
}

// The same images under a model's own file names, the start-up ROM in every place but the
// BASIC's (ROM 1 of the 128 and +2, ROM 3 of the +2A and +3).
inline void InstallAsOwn128KROMs(const std::string& folder, int model) {
    static const char* const names[] = {"", "zx128", "plus2", "plus2a", "plus3"};
    const int basic = model >= 3 ? 3 : 1;
    for (int rom = 0; rom <= basic; ++rom)
        std::filesystem::copy_file(rom == basic ? freeROM : startupROM,
                                   folder + "/" + names[model] + "_" + std::to_string(rom) + ".rom",
                                   std::filesystem::copy_options::overwrite_existing);
}
