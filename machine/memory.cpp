/*
 * Defines the one set of memory banks and paging registers.
 */
#include "machine/memory.h"

Memory memory;
Paging paging;
