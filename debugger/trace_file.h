#pragma once
// A trace of every instruction written to a file, one line each in the trace line's format
// (disassembler/trace_line.h), and a line for each accepted interrupt. Like a recording, the
// file appears under its name when the trace is closed; until then it grows beside it under a
// hidden name, and a trace given up leaves nothing behind.
#include "disassembler/label_table.h"
#include "disassembler/trace_line.h"
#include "platform/atomic_file.h"

#include <array>
#include <cstdint>
#include <string>

class TraceFile {
  public:
    // False with the reason when the file cannot be made.
    bool Open(const std::string& path, std::string& reason);
    bool IsOpen() const { return file.IsOpen(); }
    const std::string& Path() const { return path; }
    // Names shown in the disassembly; the table must outlive the trace or be replaced.
    void SetLabels(const LabelTable* table) { labels = table; }

    void Instruction(const TraceStep& step) {
        file.Write(
            {reinterpret_cast<const uint8_t*>(line.data()), FormatTraceLine(step, labels, line)});
        ++lines;
    }
    void Interrupt(const TraceStep& step, uint8_t mode) {
        file.Write(
            {reinterpret_cast<const uint8_t*>(line.data()), FormatInterruptLine(step, mode, line)});
        ++lines;
    }
    uint64_t Lines() const { return lines; }

    // Puts the file in place; false with the reason (a full disk) when it could not be
    // written, and then nothing is left.
    bool Close(std::string& reason);
    void Abandon() { file.Abandon(); }

  private:
    AtomicFileWriter file;
    std::string path;
    const LabelTable* labels = nullptr;
    std::array<char, traceLineCapacity> line;
    uint64_t lines = 0;
};
