// Compiling a large text shape into its block stream, against a floor measured in the same
// run: one pass over the same text that only splits it into words. Goal: within 2x.

#include "shape/block_stream.h"
#include "shape/word_reader.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// A shape as an exporter writes it, with geometry enough to make several megabytes.
std::vector<std::uint8_t> generatedShapePayload() {
    // Seeded with 42, so every run compiles the same text: 40,000 points, uv points, normals and
    // vertices. It adds 180,000 vertex indices (60,000 triangles), then normal indices and flags,
    // writing 60,000 entries of each.
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> coord(-50.0, 50.0);
    std::uniform_int_distribution<int> index(0, 9999);
    std::string t = "@@@@@@@@@JINX0s1t______\r\n\r\nshape (\r\n"
                    "\tshape_header ( 00000000 00000000 )\r\n"
                    "\tvolumes ( 1\r\n\t\tvol_sphere (\r\n\t\t\tvector ( 0 1.5 2.25 ) 30.5\r\n"
                    "\t\t)\r\n\t)\r\n"
                    "\tshader_names ( 1\r\n\t\tnamed_shader ( TexDiff )\r\n\t)\r\n"
                    "\ttexture_filter_names ( 1\r\n\t\tnamed_filter_mode ( LinearMipLinear )\r\n"
                    "\t)\r\n";
    // Each formatted line is about 100 characters at most (the vertex entry), so 160 bytes holds
    // it.
    char buf[160];
    const int n = 40000;
    t += "\tpoints ( " + std::to_string(n) + "\r\n";
    for (int i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "\t\tpoint ( %.4f %.4f %.4f )\r\n", coord(rng), coord(rng),
                      coord(rng));
        t += buf;
    }
    t += "\t)\r\n\tuv_points ( " + std::to_string(n) + "\r\n";
    for (int i = 0; i < n; ++i) {
        // Dividing by 50 maps the coordinate range [-50, 50) onto [-1, 1) for uv points and
        // normals.
        std::snprintf(buf, sizeof buf, "\t\tuv_point ( %.4f %.4f )\r\n", coord(rng) / 50,
                      coord(rng) / 50);
        t += buf;
    }
    t += "\t)\r\n\tnormals ( " + std::to_string(n) + "\r\n";
    for (int i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "\t\tvector ( %.5f %.5f %.5f )\r\n", coord(rng) / 50,
                      coord(rng) / 50, coord(rng) / 50);
        t += buf;
    }
    t += "\t)\r\n\tsort_vectors ( 0 )\r\n\tcolours ( 0 )\r\n\tmatrices ( 1\r\n"
         "\t\tmatrix MAIN ( 1 0 0 0 1 0 0 0 1 0 0 0 )\r\n\t)\r\n"
         "\timages ( 1\r\n\t\timage ( big.ace )\r\n\t)\r\n"
         "\ttextures ( 1\r\n\t\ttexture ( 0 0 -1 ff000000 )\r\n\t)\r\n"
         "\tlight_materials ( 0 )\r\n\tlight_model_cfgs ( 0 )\r\n"
         "\tvtx_states ( 1\r\n\t\tvtx_state ( 00000000 0 -5 0 00000002 )\r\n\t)\r\n"
         "\tprim_states ( 1\r\n\t\tprim_state MAIN ( 00000000 0\r\n"
         "\t\t\ttex_idxs ( 1 0 ) 0 0 0 0 1\r\n\t\t)\r\n\t)\r\n"
         "\tlod_controls ( 1\r\n\t\tlod_control (\r\n\t\t\tdistance_levels_header ( 0 )\r\n"
         "\t\t\tdistance_levels ( 1\r\n\t\t\t\tdistance_level (\r\n"
         "\t\t\t\t\tdistance_level_header (\r\n\t\t\t\t\t\tdlevel_selection ( 2000 )\r\n"
         "\t\t\t\t\t\thierarchy ( 1 -1 )\r\n\t\t\t\t\t)\r\n\t\t\t\t\tsub_objects ( 1\r\n"
         "\t\t\t\t\t\tsub_object (\r\n"
         "\t\t\t\t\t\t\tsub_object_header ( 00000400 -1 -1 000001d2 000001c4\r\n"
         "\t\t\t\t\t\t\t\tgeometry_info ( 1 1 0 3 0 0 1 0 0 0\r\n"
         "\t\t\t\t\t\t\t\t\tgeometry_nodes ( 1\r\n"
         "\t\t\t\t\t\t\t\t\t\tgeometry_node ( 1 0 0 0 0\r\n"
         "\t\t\t\t\t\t\t\t\t\t\tcullable_prims ( 1 1 3 )\r\n\t\t\t\t\t\t\t\t\t\t)\r\n"
         "\t\t\t\t\t\t\t\t\t)\r\n\t\t\t\t\t\t\t\t\tgeometry_node_map ( 1 0 )\r\n"
         "\t\t\t\t\t\t\t\t)\r\n\t\t\t\t\t\t\t\tsubobject_shaders ( 1 0 )\r\n"
         "\t\t\t\t\t\t\t\tsubobject_light_cfgs ( 1 0 ) 0\r\n\t\t\t\t\t\t\t)\r\n";
    t += "\t\t\t\t\t\t\tvertices ( " + std::to_string(n) + "\r\n";
    for (int i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf,
                      "\t\t\t\t\t\t\t\tvertex ( 00000000 %d %d ff969696 ff808080\r\n"
                      "\t\t\t\t\t\t\t\t\tvertex_uvs ( 1 %d )\r\n\t\t\t\t\t\t\t\t)\r\n",
                      i, i, i);
        t += buf;
    }
    t += "\t\t\t\t\t\t\t)\r\n\t\t\t\t\t\t\tvertex_sets ( 1\r\n"
         "\t\t\t\t\t\t\t\tvertex_set ( 0 0 40000 )\r\n\t\t\t\t\t\t\t)\r\n"
         "\t\t\t\t\t\t\tprimitives ( 2\r\n\t\t\t\t\t\t\t\tprim_state_idx ( 0 )\r\n"
         "\t\t\t\t\t\t\t\tindexed_trilist (\r\n";
    // Three indices per triangle: 3 × 60,000 = 180,000.
    const int k = 3 * 60000;
    t += "\t\t\t\t\t\t\t\t\tvertex_idxs ( " + std::to_string(k);
    for (int i = 0; i < k; ++i)
        t += (i % 12 ? " " : "\r\n\t\t\t\t\t\t\t\t\t\t") + std::to_string(index(rng));
    t += " )\r\n\t\t\t\t\t\t\t\t\tnormal_idxs ( " + std::to_string(k / 3);
    for (int i = 0; i < k / 3; ++i)
        t += " " + std::to_string(index(rng)) + " 3";
    t += " )\r\n\t\t\t\t\t\t\t\t\tflags ( " + std::to_string(k / 3);
    for (int i = 0; i < k / 3; ++i)
        t += " 00000000";
    t += " )\r\n\t\t\t\t\t\t\t\t)\r\n\t\t\t\t\t\t\t)\r\n\t\t\t\t\t\t)\r\n\t\t\t\t\t)\r\n"
         "\t\t\t\t)\r\n\t\t\t)\r\n\t\t)\r\n\t)\r\n)\r\n";

    std::vector<std::uint8_t> payload;
    // Reserves exactly twice the text size, since each character becomes two bytes.
    payload.reserve(t.size() * 2);
    for (const char c : t) {
        payload.push_back(static_cast<std::uint8_t>(c));
        // A zero high byte after each ASCII character yields little-endian UTF-16.
        payload.push_back(0);
    }
    return payload;
}

// Generated once, on the first call, which main makes when printing the size before any benchmark
// runs. Both benchmarks read this same copy.
const std::vector<std::uint8_t>& payload() {
    static const std::vector<std::uint8_t> p = generatedShapePayload();
    return p;
}

// The floor: the same text, from the same bytes, only split into words.
void BM_SplitWords(benchmark::State& state) {
    const auto& data = payload();
    for (auto _ : state) {
        const std::uint8_t* bytes = data.data();
        auto unit = [bytes](std::size_t i) {
            // Reassembles code unit i from its low byte and its high byte, in little-endian order.
            return static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        };
        std::size_t words = 0, chars = 0;
        std::size_t i = 0;
        const std::size_t n = data.size() / 2;
        while (true) {
            while (i < n && orvix::shape::isSeparator(unit(i)))
                ++i;
            if (i == n) break;
            const std::size_t start = i;
            while (i < n && !orvix::shape::isSeparator(unit(i)))
                ++i;
            ++words;
            // Adding the first unit's value to the word length makes the result depend on the
            // content. Together with DoNotOptimize, this keeps the scan from being optimised away.
            chars += unit(start) + (i - start);
        }
        benchmark::DoNotOptimize(words);
        benchmark::DoNotOptimize(chars);
    }
    // Reports throughput as iterations times the byte size of the payload.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void BM_CompileTextShape(benchmark::State& state) {
    // makeBlockStream rewrites the vector it is given, so each iteration restores a fresh copy of
    // the text while timing is paused. The copy is therefore not measured.
    std::vector<std::uint8_t> data;
    for (auto _ : state) {
        state.PauseTiming();
        data = payload();
        state.ResumeTiming();
        if (!orvix::shape::makeBlockStream(data)) state.SkipWithError("not a text shape");
        benchmark::DoNotOptimize(data.data());
    }
    // Bytes are counted from the original payload size, the same figure as the floor, so the two
    // throughputs compare directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload().size()));
}

// Several short repetitions of each, judged by their best: the machine is shared, and the
// best run is the one least disturbed by others.
BENCHMARK(BM_SplitWords)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(5);
BENCHMARK(BM_CompileTextShape)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(5);

// Keeps the best time per iteration of each benchmark, to print the ratio after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Handles only per-repetition iteration runs, skipping aggregates such as the mean and any run
    // with zero iterations. It divides accumulated time by iterations and keeps the minimum per
    // function across the repetitions, then passes the runs on so the console table still prints.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
            const double n = static_cast<double>(r.iterations);
            // try_emplace inserts the 1e300 sentinel only when a name first appears. All
            // repetitions of a benchmark share one function_name key, such as "BM_SplitWords".
            Time& best =
                times.try_emplace(r.run_name.function_name, Time{1e300, 1e300}).first->second;
            best.real = std::min(best.real, r.real_accumulated_time / n);
            best.cpu = std::min(best.cpu, r.cpu_accumulated_time / n);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Seconds per iteration, as wall-clock and as CPU time.
    struct Time {
        double real, cpu;
    };
    std::map<std::string, Time> times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::printf("text shape: %.1f MB of UTF-16\n", static_cast<double>(payload().size()) / 1e6);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto floor = reporter.times.find("BM_SplitWords");
    const auto compile = reporter.times.find("BM_CompileTextShape");
    // When a filter leaves out either benchmark, no ratio is printed.
    if (floor == reporter.times.end() || compile == reporter.times.end()) return 0;
    // c is the compile time and f the floor. For example, 40 ms against 25 ms prints a ratio of
    // 1.60.
    const auto& [c, f] = std::pair(compile->second, floor->second);
    std::printf("best of 5: compile %.2f ms, floor (split into words) %.2f ms, ratio %.2f "
                "(goal <= 2.00)\n",
                c.real * 1e3, f.real * 1e3, c.real / f.real);
    std::printf("CPU time: compile %.2f ms, floor %.2f ms, ratio %.2f\n", c.cpu * 1e3, f.cpu * 1e3,
                c.cpu / f.cpu);
    return 0;
}
