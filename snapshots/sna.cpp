// Placeholder until this part is built.
#include "snapshots/sna.h"
bool LoadSNA(const std::string&) { return false; }
bool SaveSNA(const std::string&) { return false; }
std::string FileNameOnly(const std::string& path) { return path; }
