/*
 * Keeps the benchmarks registered during static initialisation and prints their rows as a table,
 * optionally only those whose name contains the first argument.
 */
#include "bench/bench.h"

#include <cstdio>
#include <string>
#include <utility>

namespace {
std::vector<std::pair<std::string, BenchFunction>>& Registry() {
    // Made on the first call, so registrations from other files find it ready whatever order their
    // static initialisers run in.
    static std::vector<std::pair<std::string, BenchFunction>> registry;
    return registry;
}
} // namespace

int RegisterBench(const std::string& name, BenchFunction function) {
    Registry().emplace_back(name, std::move(function));
    return 0;
}

int main(int argc, char** argv) {
    std::string only = argc > 1 ? argv[1] : "";
    std::printf("%-44s %14s  %-10s %s\n", "benchmark", "value", "unit", "note");
    for (auto& [name, function] : Registry()) {
        if (!only.empty() && name.find(only) == std::string::npos) continue;
        for (const BenchRow& row : function())
            std::printf("%-44s %14.2f  %-10s %s\n", row.name.c_str(), row.value, row.unit.c_str(),
                        row.note.c_str());
        std::fflush(stdout);
    }
    return 0;
}
