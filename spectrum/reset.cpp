#include "spectrum/reset.h"

#include "machine/memory.h"
#include "machine/rom_images.h"
#include "platform/platform.h"
#include "processor/registers.h"
#include "sound/ay.h"
#include "spectrum/models.h"

#include <cstring>

namespace {

void ResetProcessor() {
    cpu.pc = 0;
    cpu.sp = 0;
    cpu.a = 0;
    SetFlagsByte(0);
    SetBC(0);
    cpu.de = 0;
    cpu.hl = 0;
    // The zeroed main set becomes the alternate set.
    ExchangeBCDEHL();
    ExchangeAF();
    cpu.a = 0;
    SetFlagsByte(0);
    SetBC(0);
    cpu.de = 0;
    cpu.hl = 0;
    cpu.ix = 0;
    cpu.iy = 0;
    cpu.rHigh = 0x80;
    cpu.rLow = 0;
    cpu.i = 0;
    cpu.iff1 = false;
    cpu.iff2 = false;
    cpu.im = 0;
    cpu.wz = 0;
    ForgetInstructionHistory();
}

// What every build ends with, once the model is set up.
void FinishBuild() {
    AYInit(1773000.0, MachineSampleRate());
    currentPlatform->SetCaption("Mirelt");
    hardware.asReset = true;
}

} // namespace

void BuildMachine(Model model) {
    ResetProcessor();
    SetUpModel(model);
    FinishBuild();
}

void ResetMachine() {
    ResetProcessor();
    SetUpStoredModel();
    FinishBuild();
}

bool OpenROMImage(const std::string& path) {
    ROMImage image;
    if (!ReadOpenedROMImage(path, image)) return false;
    // The opened image takes the place of the model's own: no files of a model are read.
    ResetProcessor();
    SetUpModelForROMImage(Model::Spectrum48K);
    std::memcpy(memory.banks[8], image.data(), image.size());
    FinishBuild();
    return true;
}
