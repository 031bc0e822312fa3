#pragma once
// The free ROMs of a 128K model for the tests: Mirelt's own start-up ROM (built beside the
// program) as ROM 0, or ROMs 0 to 2 of the +2A and +3, and the free 48K BASIC as the BASIC ROM,
// ROM 1 of the 128 and +2 or ROM 3 of the +2A and +3. They go into a program folder under the
// model's own file names, so that every model selection reads them.
#include "support/free_rom.h"

#include <filesystem>
#include <string>

inline const std::string startupROM = MIRELT_BINARY_DIR "/bin/startup128.rom";

inline void InstallFree128KROMs(const std::string& folder, int model) {
    static const char* const names[] = {"", "zx128", "plus2", "plus2a", "plus3"};
    const int basic = model >= 3 ? 3 : 1;
    for (int rom = 0; rom <= basic; ++rom)
        std::filesystem::copy_file(rom == basic ? freeROM : startupROM,
                                   folder + "/" + names[model] + "_" + std::to_string(rom) + ".rom",
                                   std::filesystem::copy_options::overwrite_existing);
}
