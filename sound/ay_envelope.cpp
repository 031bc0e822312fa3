// The AY envelope: a 32-step ramp shaped by register 13's hold, alternate and attack bits.
// The position counts down from 31; attack 31 XORed into it turns a falling ramp into a
// rising one, and alternate flips attack at the end of every ramp.
#include "sound/ay.h"
#include "sound/ay_state.h"

int32_t envPeriod, envCount, envPosition, envAttack, envLevel;
bool envHold, envAlternate, envHolding;

namespace {

void ApplyEnvelopeLevel() {
    envLevel = ayVolumeTable[envAttack ^ envPosition];
    for (int channel = 0; channel < 3; ++channel)
        if (channelUsesEnvelope[channel]) channelLevel[channel] = envLevel;
}

} // namespace

// Bit 3 (continue) is not looked at: shapes 0-7 run as 8-15 with the same low bits.
void RestartEnvelope(int32_t shape) {
    envPosition = 31;
    envHolding = false;
    envAttack = (shape & 4) ? 31 : 0;
    envHold = shape & 1;
    envAlternate = shape & 2;
    envCount = envPeriod;
    ApplyEnvelopeLevel();
}

void AdvanceEnvelope() {
    if (envHolding) return;
    envCount -= ayUnitsPerSample;
    if (envCount > 0) return;
    do {
        --envPosition;
        envCount += envPeriod;
    } while (envCount <= 0);
    if (envPosition < 0) {
        if (envHold) {
            if (envAlternate) envAttack ^= 31;
            envHolding = true;
            envPosition = 0;
        } else {
            // Bit 5 of the underflowed position tells an odd number of completed ramps.
            if (envAlternate && (envPosition & 32)) envAttack ^= 31;
            envPosition &= 31;
        }
    }
    ApplyEnvelopeLevel();
}
