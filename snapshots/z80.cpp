// Placeholder until this part is built.
#include "snapshots/z80.h"
bool LoadZ80(const std::string&) { return false; }
bool SaveZ80(const std::string&) { return false; }
