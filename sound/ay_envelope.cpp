// The AY envelope: a 32-step ramp shaped by register 13's hold, alternate and attack bits.
// The position counts down from 31; attack 31 XORed into it turns a falling ramp into a
// rising one, and alternate flips attack at the end of every ramp.
#include "sound/ay.h"
#include "sound/ay_state.h"

namespace {

void ApplyEnvelopeLevel() {
    ay.envLevel = ayVolumeTable[ay.envAttack ^ ay.envPosition];
    for (int channel = 0; channel < 3; ++channel)
        if (ay.channelUsesEnvelope[channel]) ay.channelLevel[channel] = ay.envLevel;
}

} // namespace

// Bit 3 (continue) is not looked at: shapes 0-7 run as 8-15 with the same low bits.
void RestartEnvelope(int32_t shape) {
    ay.envPosition = 31;
    ay.envHolding = false;
    ay.envAttack = (shape & 4) ? 31 : 0;
    ay.envHold = shape & 1;
    ay.envAlternate = shape & 2;
    ay.envCount = ay.envPeriod;
    ApplyEnvelopeLevel();
}

void AdvanceEnvelope() {
    if (ay.envHolding) return;
    ay.envCount -= ayUnitsPerSample;
    if (ay.envCount > 0) return;
    do {
        --ay.envPosition;
        ay.envCount += ay.envPeriod;
    } while (ay.envCount <= 0);
    if (ay.envPosition < 0) {
        if (ay.envHold) {
            if (ay.envAlternate) ay.envAttack ^= 31;
            ay.envHolding = true;
            ay.envPosition = 0;
        } else {
            // Bit 5 of the underflowed position tells an odd number of completed ramps.
            if (ay.envAlternate && (ay.envPosition & 32)) ay.envAttack ^= 31;
            ay.envPosition &= 31;
        }
    }
    ApplyEnvelopeLevel();
}
