#pragma once
// A headless machine for the snapshot tests: dummy ROM images in a temporary program folder,
// helpers that fill the machine with recognisable state, and a record of the whole state.
#include "support/test_platform.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

// Everything a snapshot load may change.
struct MachineState {
    std::array<uint32_t, 21> registers;
    std::vector<uint8_t> memory;   // all twelve banks
    std::array<int32_t, 9> paging; // paging.slotBank[0..4], model, paging.enabled,
                                   // paging.last7FFD, paging.screenBank
    std::array<int32_t, 17> ay;    // registers 0..15, then ay.selected
    uint32_t border;
    std::array<uint8_t, 8> keys;
    std::string caption;

    static MachineState Capture();
    bool operator==(const MachineState&) const = default;
};

// Registers, RAM banks 0..7, paging, border and AY registers all equal.
void ExpectSameState(const MachineState& expected, const MachineState& actual,
                     bool compareAY = true);
void ExpectSameBank(const MachineState& expected, const MachineState& actual, int bank);
// A saved state brought back by a load; a 48K snapshot holds only banks 5, 1 and 2 and no
// paging register.
void ExpectRestoredState(const MachineState& saved, const MachineState& loaded, bool from48K,
                         bool compareAY = true);

class SnapshotTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::string Path(const std::string& name) const { return folder + "/" + name; }
    static std::vector<uint8_t> ReadFile(const std::string& path);
    static void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
    // Random registers (R and the flip-flops in the form both formats keep), RAM and border;
    // on a 128K-type model also paging (unlocked) and the AY registers.
    void ScrambleMachine(uint32_t seed);
    std::vector<RecordingPlatform::Message>& Messages() { return TestPlatform().messages; }

    std::string folder;
};

// The value each dummy ROM image is filled with, by file name.
uint8_t DummyRomByte(const std::string& name);
