#pragma once
// The headless machine the fuzzer and its seed maker run on: the recording platform, with
// dummy ROM images in a temporary program folder.
#include "platform/recording_platform.h"

RecordingPlatform& FuzzPlatform();
// Sets up the platform and the machine once; returns the program folder.
void SetUpFuzzMachine();
