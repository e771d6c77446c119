#pragma once

// What the benchmarks print: the best real time per iteration of each, and a measurement's
// ratio to its floor. The machine is shared, and the best run is the one least disturbed by
// others.

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

class BestReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations == 0 || r.error_occurred) continue;
            const double t = r.real_accumulated_time / static_cast<double>(r.iterations);
            auto [it, fresh] = best.try_emplace(r.run_name.function_name, t);
            if (!fresh) it->second = std::min(it->second, t);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> best;
};

inline void ratio(const BestReporter& r, const char* what, const char* measured, const char* floor,
                  double scale, const char* unit, double goal) {
    const auto m = r.best.find(measured), f = r.best.find(floor);
    if (m == r.best.end() || f == r.best.end()) return;
    std::printf("%s: %.2f %s, floor %.2f %s, ratio %.2f (goal <= %.2f)\n", what, m->second * scale,
                unit, f->second * scale, unit, m->second / f->second, goal);
}
