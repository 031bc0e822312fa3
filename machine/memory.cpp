#include "machine/memory.h"

Memory memory;
