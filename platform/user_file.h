#pragma once
// Reading a file the user named. Whatever sits at the path, the program must not wait on it:
// a FIFO or a device is refused, not read, and so is a file larger than any valid one.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Reads the whole regular file at path. Opens it without blocking and refuses what is not a
// regular file, and a file longer than largestValidSize, without reading it. On failure
// bytes is empty and reason says why in words that follow the file's name in a message:
// "it is a folder, not a file", "it could not be opened (Permission denied)".
bool ReadUserFile(const std::string& path, size_t largestValidSize, std::vector<uint8_t>& bytes,
                  std::string& reason);

// What the path leads to, following links, when that is not a regular file, in the words of
// ReadUserFile's reasons ("it is a device, not a file"); nothing for a regular file and for
// nothing at all (a file still to be made).
std::optional<std::string> WhyNotARegularFile(const std::string& path);

// The file name without its folders ("\\", "/" and the drive ":" all separate).
std::string FileNameOnly(const std::string& path);
