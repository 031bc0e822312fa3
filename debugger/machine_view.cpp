/*
 * Counts ROM banks from firstRomBank, so bank 9 becomes "ROM 1".
 */
#include "debugger/machine_view.h"

std::string BankName(int bank) {
    return bank >= firstRomBank ? "ROM " + std::to_string(bank - firstRomBank)
                                : "RAM " + std::to_string(bank);
}
