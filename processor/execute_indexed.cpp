// Placeholder until this part is built.
#include "processor/execute.h"
int32_t ExecuteIndexed() {
    return 4;
}
