#pragma once
// What the snapshot readers and writers share: reading a whole file before anything in the
// machine changes, and the message boxes for a refused file or a failed save.
#include <cstdint>
#include <string>
#include <vector>

// Larger than any snapshot worth loading; stops a mistaken choice from filling memory.
constexpr size_t snapshotMaxFileSize = 16 * 1024 * 1024;

bool ReadSnapshotFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& reason);
// Writes the file atomically; reports a failure in a message box. True when written.
bool WriteSnapshotFile(const std::string& path, const std::vector<uint8_t>& bytes);
void ReportRefusedSnapshot(const std::string& path, const std::string& reason);
// "Mirelt - " and the file name, the caption after a load.
void ShowSnapshotCaption(const std::string& path);
