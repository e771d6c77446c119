// What the device costs per triangle list: a frame of many small lists, each with its world
// transform, state block, index buffer and draw (the steady state of a model drawing), against
// a floor of the same triangles drawn as one list in the same run. Prints the ratio.
//
// Needs a display (run under xvfb-run); without GL the device draws nothing and the bench
// says so.

#include "orvix/Device.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <vector>

using namespace orvix;

namespace {

// 400 lists of 64 triangles give 25,600 triangles and 76,800 vertices, since no vertex is shared.
constexpr int kLists = 400;
constexpr int kTrianglesPerList = 64;

struct Vertex {
    // Position, normal and texture coordinates: eight floats, 32 bytes. This is the stride passed
    // to SetStreamSource.
    float x, y, z, nx, ny, nz, u, v;
};

struct Scene {
    std::shared_ptr<Device> device;
    VertexBufferPtr vertices;
    std::vector<IndexBufferPtr> lists;
    IndexBufferPtr all;
    std::vector<DWORD> blocks;
    UINT vertexCount = 0;

    Scene() {
        device = Device::createOffscreen(256, 256);
        // A grid of small triangles in front of the camera.
        std::vector<Vertex> v;
        // Triangle i sits at column i % 200 and row i / 200, in steps of 0.01 from -1. For
        // example, i = 201 gives x = -0.99 and y = -0.99, and each triangle spans 0.01.
        for (int i = 0; i < kLists * kTrianglesPerList; ++i) {
            const float x = float(i % 200) / 100.0f - 1.0f, y = float(i / 200) / 100.0f - 1.0f;
            v.push_back({x, y, 0.5f, 0, 0, -1, 0, 0});
            v.push_back({x, y + 0.01f, 0.5f, 0, 0, -1, 0, 1});
            v.push_back({x + 0.01f, y, 0.5f, 0, 0, -1, 1, 0});
        }
        vertexCount = UINT(v.size());
        device->CreateVertexBuffer(UINT(v.size() * sizeof(Vertex)), D3DUSAGE_WRITEONLY, 0x112,
                                   D3DPOOL_MANAGED, vertices);
        vertices->SetData(0, vertices->Length(), v.data());
        std::vector<std::uint16_t> everything;
        for (int l = 0; l < kLists; ++l) {
            std::vector<std::uint16_t> idx;
            for (int t = 0; t < kTrianglesPerList * 3; ++t)
                idx.push_back(std::uint16_t((l * kTrianglesPerList * 3 + t) % 65536));
            // The same indices are concatenated in list order, so the one-list draw covers exactly
            // the triangles of all lists.
            everything.insert(everything.end(), idx.begin(), idx.end());
            IndexBufferPtr ib;
            device->CreateIndexBuffer(UINT(idx.size() * 2), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                      D3DPOOL_MANAGED, ib);
            ib->SetData(0, ib->Length(), idx.data());
            lists.push_back(ib);
            // The block records what is set between Begin and EndStateBlock. Diffuse cycles
            // through seven values and the colour op changes when l % 3 is 0, so neighbouring
            // blocks differ.
            DWORD block = 0;
            device->BeginStateBlock();
            D3DMATERIAL8 m;
            m.Diffuse = {float(l % 7) / 7.0f, 1, 1, 1};
            device->SetMaterial(m);
            device->SetTextureStageState(0, D3DTSS_COLOROP,
                                         l % 3 ? D3DTOP_MODULATE : D3DTOP_SELECTARG2);
            device->EndStateBlock(block);
            blocks.push_back(block);
        }
        device->CreateIndexBuffer(UINT(everything.size() * 2), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                  D3DPOOL_MANAGED, all);
        all->SetData(0, all->Length(), everything.data());
        // The format code matches the one given to CreateVertexBuffer. It, the stream and the
        // light are set once, outside the blocks, and both benchmarks share them.
        device->SetVertexShader(0x112);
        device->SetStreamSource(0, vertices, sizeof(Vertex));
        device->LightEnable(0, true);
    }

    // Reading the back buffer makes each iteration include the GPU's work, not just its
    // submission.
    void finish() { device->readBackBuffer(); } // waits for the GPU
};

// Set in main before any benchmark runs; both benchmarks use it.
Scene* scene = nullptr;

void BM_ManyLists(benchmark::State& state) {
    if (scene->device->mode() == Device::Mode::Headless) return state.SkipWithError("no GL");
    Device& d = *scene->device;
    for (auto _ : state) {
        d.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1, 0);
        for (int l = 0; l < kLists; ++l) {
            // Each list sets its own world transform, as a model draw does, even though the matrix
            // is always identity.
            d.SetTransform(D3DTS_WORLD, identityMatrix());
            d.ApplyStateBlock(scene->blocks[std::size_t(l)]);
            d.SetIndices(scene->lists[std::size_t(l)], 0);
            // Draws 64 triangles from the list's own buffer, with the whole vertex range allowed.
            d.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, scene->vertexCount, 0, kTrianglesPerList);
        }
        scene->finish();
    }
}

void BM_OneList(benchmark::State& state) {
    if (scene->device->mode() == Device::Mode::Headless) return state.SkipWithError("no GL");
    Device& d = *scene->device;
    for (auto _ : state) {
        d.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1, 0);
        d.SetIndices(scene->all, 0);
        d.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, scene->vertexCount, 0,
                               kLists * kTrianglesPerList);
        scene->finish();
    }
}

BENCHMARK(BM_OneList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyLists)->Unit(benchmark::kMillisecond);

// Keeps each run's mean time so the ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Stores each successful run's adjusted real and CPU time under its name, then lets the
    // console reporter print as usual.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (!r.error_occurred) {
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
                cpu[r.benchmark_name()] = r.GetAdjustedCPUTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times, cpu;
};

} // namespace

int main(int argc, char** argv) {
    // The application exists before Scene so the device can be created.
    QGuiApplication app(argc, argv);
    Scene s;
    scene = &s;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto many = reporter.times.find("BM_ManyLists");
    const auto one = reporter.times.find("BM_OneList");
    // Printed only when both ran. For example, 40 ms over 5 ms gives 8.00.
    if (many != reporter.times.end() && one != reporter.times.end() && one->second > 0)
        std::printf("ratio (%d lists of %d triangles / one list of the same triangles): "
                    "%.2f wall, %.2f CPU of the drawing thread\n",
                    kLists, kTrianglesPerList, many->second / one->second,
                    reporter.cpu["BM_ManyLists"] / reporter.cpu["BM_OneList"]);
    benchmark::Shutdown();
    return 0;
}
