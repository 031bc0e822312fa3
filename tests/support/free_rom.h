#pragma once
// The free 48K ROM that setup installs, for the tests that boot a real ROM.
#include <cstdlib>
#include <filesystem>
#include <string>

inline const std::string freeROM = "/usr/share/spectrum-roms/opense.rom";

// In a fixture's SetUp: without the ROM the test is skipped, except under CI, where setup has
// run and a missing ROM is a fault to report rather than a test to leave out.
#define SKIP_OR_FAIL_WITHOUT_FREE_ROM()                                                            \
    do {                                                                                           \
        if (std::filesystem::exists(freeROM)) break;                                               \
        if (std::getenv("CI") != nullptr) FAIL() << freeROM << " is not installed";                \
        GTEST_SKIP() << freeROM << " is not installed";                                            \
    } while (false)
