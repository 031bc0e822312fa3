// Placeholder until this part is built.
#include "sound/ay.h"
std::array<int32_t, 16> ayRegisters;
void AYInit(double, int32_t) {}
void AYSetClock(double) {}
void AYBuildVolumeTable() {}
void AYReset() {}
void AYWriteRegister(int32_t, int32_t) {}
void AYBeginBlock() {}
int32_t AYNextSample() { return 0; }
