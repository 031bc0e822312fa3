// Placeholder until this part is built.
#include "machine/models.h"
#include "processor/memory.h"
int32_t currentModel, tstatesPerFrame = 69888, tstatesPerSample = 158, last7FFD;
bool pagingEnabled;
int32_t screenBank = 5;
void SelectModel(int32_t model) { currentModel = model; }
void LoadROMImage(const std::string&, int) {}
void SaveROMImage(const std::string&) {}
void ShowStatusText(const std::string&) {}
