/*
 * Defines the shared platform pointer, which is null until it is assigned.
 */
#include "platform/platform.h"

Platform* currentPlatform = nullptr;
