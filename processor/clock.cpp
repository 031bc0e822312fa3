#include "processor/clock.h"

// The single shared clock instance, starting from the defaults in FrameClock.
FrameClock frameClock;
