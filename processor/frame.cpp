// Placeholder until this part is built.
#include "processor/frame.h"
int32_t frameCounter, interruptDelay = 20, paceOverage;
int64_t nextFrameTime;
int32_t EndOfFrame() { return 0; }
void ResetMachine() {}
