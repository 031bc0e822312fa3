#include "machine/joystick.h"
#include "machine_state.h"
#include "spectrum/frame.h"
#include "spectrum/ports.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
class JoystickTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetMachineState();
        ReleaseJoystick();
    }
    void TearDown() override {
        ReleaseJoystick();
        SelectJoystick(joystickNone);
        hardware.exact = false;
    }
};

// Row 3 (A11 low) holds 1..5, row 4 (A12 low) holds 0, 9, 8, 7, 6 on bits 0..4.
constexpr uint16_t row3 = 0xF7FE, row4 = 0xEFFE, kempston = 0x001F;

TEST_F(JoystickTest, EachTypeGivesItsPortAndKeys) {
    struct Case {
        int32_t type;
        uint8_t directions;
        uint8_t kempston, row3, row4; // the bytes the three ports read
    };
    const std::vector<Case> cases = {
        // None: the odd port reads 0 and no key is pressed, whatever is held.
        {joystickNone, joystickUp | joystickFire, 0x00, 0xFF, 0xFF},
        {joystickKempston, joystickRight, 0x01, 0xFF, 0xFF},
        {joystickKempston, joystickUp | joystickLeft | joystickFire, 0x1A, 0xFF, 0xFF},
        {joystickKempston, 0, 0x00, 0xFF, 0xFF},
        // Sinclair 1: 6 left, 7 right, 8 down, 9 up, 0 fire.
        {joystickSinclair1, joystickLeft, 0x00, 0xFF, 0xEF},
        {joystickSinclair1, joystickRight | joystickFire, 0x00, 0xFF, 0xF6},
        {joystickSinclair1, joystickDown | joystickUp, 0x00, 0xFF, 0xF9},
        // Sinclair 2: 1 left, 2 right, 3 down, 4 up, 5 fire.
        {joystickSinclair2, joystickLeft | joystickDown, 0x00, 0xFA, 0xFF},
        {joystickSinclair2, joystickRight | joystickUp | joystickFire, 0x00, 0xE5, 0xFF},
        // Cursor: 5 left, 6 down, 7 up, 8 right, 0 fire.
        {joystickCursor, joystickLeft, 0x00, 0xEF, 0xFF},
        {joystickCursor, joystickDown | joystickFire, 0x00, 0xFF, 0xEE},
        {joystickCursor, joystickUp | joystickRight, 0x00, 0xFF, 0xF3},
    };
    for (const Case& c : cases) {
        SelectJoystick(c.type);
        SetJoystickInput(joystickFromKeys, c.directions);
        EXPECT_EQ(PortIn(kempston), c.kempston) << c.type << " " << int(c.directions);
        EXPECT_EQ(PortIn(row3) & 0x1F, c.row3 & 0x1F) << c.type << " " << int(c.directions);
        EXPECT_EQ(PortIn(row4) & 0x1F, c.row4 & 0x1F) << c.type << " " << int(c.directions);
    }
}

// The keys and the controller hold the joystick together; letting go of one keeps the other.
TEST_F(JoystickTest, InputsCombine) {
    SelectJoystick(joystickKempston);
    SetJoystickInput(joystickFromKeys, joystickLeft);
    SetJoystickInput(joystickFromController, joystickFire);
    EXPECT_EQ(PortIn(kempston), joystickLeft | joystickFire);
    SetJoystickInput(joystickFromKeys, 0);
    EXPECT_EQ(PortIn(kempston), joystickFire);
    ReleaseJoystick();
    EXPECT_EQ(PortIn(kempston), 0);
}

// The joystick's keys add to the keyboard's; switching the joystick off lets them go.
TEST_F(JoystickTest, KeysAddToTheKeyboardAndGoWithTheJoystick) {
    keyboard.rows[4] = 0xFD; // 9 held on the keyboard
    SelectJoystick(joystickSinclair1);
    SetJoystickInput(joystickFromKeys, joystickFire);
    EXPECT_EQ(PortIn(row4) & 0x1F, 0x1C);
    SelectJoystick(joystickNone);
    EXPECT_EQ(PortIn(row4) & 0x1F, 0x1D);
    SelectJoystick(99); // a stored value out of range
    EXPECT_EQ(joystick.type, joystickNone);
}

// In exact timing the interface answers on every port with A5 low, and others as before.
TEST_F(JoystickTest, ExactTimingDecodesA5) {
    hardware.exact = true;
    SelectJoystick(joystickKempston);
    SetJoystickInput(joystickFromKeys, joystickDown);
    EXPECT_EQ(PortIn(0x001F), joystickDown);
    EXPECT_EQ(PortIn(0xFFDF), joystickDown);
    SelectJoystick(joystickNone);
    hardware.exact = false;
    EXPECT_EQ(PortIn(0x001F), 0);
}
} // namespace
