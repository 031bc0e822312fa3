/*
 * Defines the one machine state the devices share.
 */
#include "machine/hardware.h"

// Constant-initialised as a simplified 48K, before any dynamic initialiser runs.
Hardware hardware;
