#pragma once
// A tiny benchmark registry: each benchmark file registers functions that return table rows.
#include <functional>
#include <string>
#include <vector>

struct BenchRow {
    std::string name;
    double value;
    std::string unit;
    std::string note;
};

using BenchFunction = std::function<std::vector<BenchRow>()>;

int RegisterBench(const std::string& name, BenchFunction function);

#define MIRELT_BENCH(name, function)                                                               \
    static int bench_registration_##name = RegisterBench(#name, function)
