#pragma once
// What the user sets up in the debugger, apart from the machine: breakpoints, watches, the
// labels of the program being debugged, and the log of the log-only breakpoints.
#include "debugger/breakpoints.h"
#include "debugger/debug_log.h"
#include "debugger/watches.h"
#include "disassembler/label_table.h"

#include <string>

struct DebugSession {
    BreakpointSet breakpoints;
    WatchList watches;
    LabelTable labels;
    DebugLog log;
};

// Replaces the session's labels with those of the file. The message says what happened:
// "Loaded 120 labels from FILE." with "; 3 lines that are no labels were skipped" when some
// were, or why nothing was loaded (the labels then stay as they were).
bool LoadSessionLabels(DebugSession& session, const std::string& path, std::string& message);
