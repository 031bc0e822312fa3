#pragma once
// Replacing a file without ever leaving it half-written: the bytes go to a temporary file in
// the same folder, which is renamed over the target only once it is complete and on disk.
#include <cstdint>
#include <span>
#include <string>

// On failure the target is untouched, no temporary file is left, and reason holds the
// system's explanation ("No space left on device", ...). A target that is read-only is
// refused, not replaced. Temporaries that killed saves left beside the target are removed.
bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string& reason);
