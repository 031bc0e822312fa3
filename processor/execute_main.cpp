// Placeholder until this part is built.
#include "processor/execute.h"
int32_t tstateCounter;
bool machineStopRequested;
int32_t StepInstruction() { return 4; }
void RunMachine() {}
