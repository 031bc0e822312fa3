#include "debugger/debug_session.h"

#include "disassembler/label_file.h"
#include "platform/user_file.h"

#include <string_view>
#include <utility>
#include <vector>

namespace {
// Far more than any program's symbols; a larger file is no label file.
constexpr size_t largestLabelFile = 16 * 1024 * 1024;
} // namespace

bool LoadSessionLabels(DebugSession& session, const std::string& path, std::string& message) {
    // Read as the program reads every file named by the user: a FIFO or a device is refused
    // rather than waited on.
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!ReadUserFile(path, largestLabelFile, bytes, reason)) {
        message = "The label file \"" + path + "\" cannot be read: " + reason + ".";
        return false;
    }
    LabelTable loaded;
    const LabelFileCount count = ReadLabels(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), loaded);
    if (count.labels == 0) {
        message = "The file \"" + path + "\" holds no labels.";
        return false;
    }
    session.labels = std::move(loaded);
    message = "Loaded " + std::to_string(count.labels) +
              (count.labels == 1 ? " label" : " labels") + " from \"" + path + "\"";
    if (count.skipped)
        message +=
            "; " + std::to_string(count.skipped) +
            (count.skipped == 1 ? " line that is no label was" : " lines that are no labels were") +
            " skipped";
    message += ".";
    return true;
}
