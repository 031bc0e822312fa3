/*
 * Keeps one trace file at a time: opening abandons an unfinished one, closing commits it.
 */
#include "debugger/trace_file.h"

bool TraceFile::Open(const std::string& target, std::string& reason) {
    file.Abandon();
    if (!file.Open(target, reason)) return false;
    path = target;
    lines = 0;
    return true;
}

bool TraceFile::Close(std::string& reason) {
    if (!file.IsOpen()) return true;
    return file.Commit(reason);
}
