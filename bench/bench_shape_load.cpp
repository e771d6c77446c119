// Loading a large shape (read, compile or expand, build the model, load its texture) next to
// the floor of reading and compiling alone, measured in the same run; and the cost of one
// frame of a 10,000-triangle model after the first, next to the same triangles drawn with
// bare device calls. Goals: loading within 2x of its floor (the building walks the whole
// stream again and makes the buffers and the texture's six levels), a frame within 1.5x.

#include "best_reporter.h"
#include "sfModel_p.h"
#include "shape/block_stream.h"
#include "shape/container.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <map>
#include <orvix/Device.h>
#include <orvix/Morvane.h>
#include <orvix/sfModel.h>
#include <random>
#include <string>
#include <vector>

namespace {

// A text shape of `lists` triangle lists of `perList` triangles each, spread over five
// sub-objects, with one 512 x 512 texture.
std::string shapeText(int vertices, int lists, int perList, double scale = 0.02) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(-50.0, 50.0);
    std::uniform_int_distribution<int> index(0, vertices - 1);
    char buf[160];
    std::string t =
        "@@@@@@@@@JINX0s1t______\r\n\r\nshape (\r\n"
        "\tshape_header ( 00000000 00000000 )\r\n"
        "\tvolumes ( 1 vol_sphere ( vector ( 0 0 0 ) 90 ) )\r\n"
        "\tshader_names ( 2 named_shader ( TexDiff ) named_shader ( BlendATexDiff ) )\r\n"
        "\ttexture_filter_names ( 1 named_filter_mode ( MipLinear ) )\r\n";
    auto table = [&](const char* name, const char* item, int n, int values, double factor) {
        t += std::string("\t") + name + " ( " + std::to_string(n) + "\r\n";
        for (int i = 0; i < n; ++i) {
            t += std::string("\t\t") + item + " (";
            for (int v = 0; v < values; ++v) {
                std::snprintf(buf, sizeof buf, " %.4f", coord(rng) * factor);
                t += buf;
            }
            t += " )\r\n";
        }
        t += "\t)\r\n";
    };
    table("points", "point", vertices, 3, scale);
    table("uv_points", "uv_point", vertices, 2, 0.02);
    table("normals", "vector", vertices, 3, 0.02);
    t += "\tsort_vectors ( 0 )\r\n\tcolours ( 0 )\r\n"
         "\tmatrices ( 2 matrix MAIN ( 1 0 0 0 1 0 0 0 1 0 0 0 ) matrix PART ( 1 0 0 0 1 0 0 0 "
         "1 0 0.1 0 ) )\r\n"
         "\timages ( 1 image ( big.ace ) )\r\n\ttextures ( 1 texture ( 0 0 0 ff000000 ) )\r\n"
         "\tlight_materials ( 0 )\r\n\tlight_model_cfgs ( 0 )\r\n"
         "\tvtx_states ( 2 vtx_state ( 00000000 0 -5 0 00000002 ) vtx_state ( 00000000 1 -11 0 "
         "00000002 ) )\r\n"
         "\tprim_states ( 2 prim_state ( 00000000 0 tex_idxs ( 1 0 ) 0 0 0 ) prim_state ( "
         "00000000 1 tex_idxs ( 1 0 ) 0 1 1 ) )\r\n"
         "\tlod_controls ( 1 lod_control ( distance_levels_header ( 0 ) distance_levels ( 1 "
         "distance_level ( distance_level_header ( dlevel_selection ( 2000 ) hierarchy ( 2 -1 0 "
         ") ) sub_objects ( 5\r\n";
    const int perSub = vertices / 5;
    for (int s = 0; s < 5; ++s) {
        t += "\tsub_object ( sub_object_header ( 00000400 -1 -1 000001d2 000001c4 geometry_info "
             "( 0 0 0 0 0 0 0 0 0 0 geometry_nodes ( 0 ) geometry_node_map ( 0 ) ) )\r\n"
             "\t\tvertices ( " +
             std::to_string(perSub) + "\r\n";
        for (int i = s * perSub; i < (s + 1) * perSub; ++i) {
            std::snprintf(buf, sizeof buf,
                          "\t\t\tvertex ( 00000000 %d %d ff969696 ff808080 vertex_uvs ( 1 %d ) "
                          ")\r\n",
                          i, i, i);
            t += buf;
        }
        t += "\t\t)\r\n\t\tvertex_sets ( 0 )\r\n\t\tprimitives ( " +
             std::to_string(2 * (lists / 5)) + "\r\n";
        for (int l = 0; l < lists / 5; ++l) {
            t += "\t\t\tprim_state_idx ( " + std::to_string(l % 2) +
                 " ) indexed_trilist ( vertex_idxs ( " + std::to_string(3 * perList);
            for (int i = 0; i < 3 * perList; ++i)
                t += " " + std::to_string(index(rng) % perSub);
            t += " ) normal_idxs ( 0 ) flags ( 0 ) )\r\n";
        }
        t += "\t\t)\r\n\t)\r\n";
    }
    t += ") ) ) ) )\r\n)\r\n";
    return t;
}

std::vector<std::uint8_t> textFile(const std::string& t) {
    std::vector<std::uint8_t> b = {0xFF, 0xFE};
    for (const char c : std::string("SIMISA@") + t) {
        b.push_back(static_cast<std::uint8_t>(c));
        b.push_back(0);
    }
    return b;
}

// The same shape as the simulator ships it: binary blocks, zlib-compressed.
std::vector<std::uint8_t> compressedFile(std::vector<std::uint8_t> payload) {
    orvix::shape::makeBlockStream(payload);
    const std::string header = "JINX0s1b______\r\n";
    std::copy(header.begin(), header.end(), payload.begin());
    std::vector<std::uint8_t> z = payload;
    orvix::Morvane().CompressData(z);
    const auto n = static_cast<std::uint32_t>(payload.size());
    std::vector<std::uint8_t> b = {'S',
                                   'I',
                                   'M',
                                   'I',
                                   'S',
                                   'A',
                                   '@',
                                   'F',
                                   std::uint8_t(n),
                                   std::uint8_t(n >> 8),
                                   std::uint8_t(n >> 16),
                                   std::uint8_t(n >> 24),
                                   '@',
                                   '@',
                                   '@',
                                   '@'};
    b.insert(b.end(), z.begin(), z.end());
    return b;
}

// A 512 x 512 uncompressed ACE of 5 channels.
std::vector<std::uint8_t> aceFile() {
    const std::uint32_t w = 512, channels = 5, table = 152 + 16 * channels;
    const std::uint32_t row = 3 * w + w / 8 + w;
    std::vector<std::uint8_t> p(table + 4 * w + w * row);
    auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            p[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    };
    put(4, 1), put(8, w), put(12, w), put(20, channels);
    for (std::uint32_t y = 0; y < w; ++y)
        put(table + 4 * y, table + 4 * w + y * row);
    for (std::size_t i = table + 4 * w; i < p.size(); ++i)
        p[i] = std::uint8_t(i * 31);
    std::vector<std::uint8_t> b = {'S', 'I', 'M', 'I', 'S', 'A', '@', '@',
                                   '@', '@', '@', '@', '@', '@', '@', '@'};
    b.insert(b.end(), p.begin(), p.end());
    return b;
}

struct Files {
    QTemporaryDir dir;
    std::string text, packed;
    Files() {
        const std::vector<std::uint8_t> file = textFile(shapeText(40000, 40, 1500));
        text = write("big.s", file);
        packed = write("packed.s", compressedFile({file.begin() + 16, file.end()}));
        write("big.ace", aceFile());
    }
    std::string write(const char* name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = dir.filePath(name).toStdString();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
};

Files& files() {
    static Files f;
    return f;
}

// Floor: the file read, expanded when compressed, and compiled when text.
void readAndCompile(const std::string& path) {
    std::vector<std::uint8_t> payload;
    {
        orvix::ErrorCode error{};
        const auto file = orvix::shape::readWholeFile(QString::fromStdString(path), error);
        orvix::shape::unpackContainer(*file, payload);
    } // the file's bytes go before compiling, as in a load
    orvix::shape::makeBlockStream(payload);
    benchmark::DoNotOptimize(payload.data());
}

void BM_ReadAndCompileText(benchmark::State& state) {
    for (auto _ : state)
        readAndCompile(files().text);
}
void BM_LoadText(benchmark::State& state) {
    for (auto _ : state) {
        orvix::sfModel m;
        m.setFileName(QString::fromStdString(files().text));
        if (!m.info().isEmpty()) state.SkipWithError("load failed");
    }
}
void BM_ReadAndExpandCompressed(benchmark::State& state) {
    for (auto _ : state)
        readAndCompile(files().packed);
}
void BM_LoadCompressed(benchmark::State& state) {
    for (auto _ : state) {
        orvix::sfModel m;
        m.setFileName(QString::fromStdString(files().packed));
        if (!m.info().isEmpty()) state.SkipWithError("load failed");
    }
}

// Drawing: 10,000 triangles in 50 lists on an offscreen device. They are small on screen,
// so that the frame measures the calls and not llvmpipe's filling of pixels.
std::shared_ptr<orvix::Device> theDevice;
std::shared_ptr<orvix::Device>& device() {
    if (!theDevice) theDevice = orvix::Device::createOffscreen(256, 256);
    return theDevice;
}

struct DrawModel {
    QTemporaryDir dir;
    orvix::sfModel model;
    DrawModel() {
        const std::string path = dir.filePath("draw.s").toStdString();
        const auto file = textFile(shapeText(5000, 50, 200, 0.0005));
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        model.setD3dd(device());
        model.setFileName(QString::fromStdString(path));
    }
};

std::unique_ptr<DrawModel> theModel;
DrawModel& drawModel() {
    if (!theModel) theModel = std::make_unique<DrawModel>();
    return *theModel;
}

void frame(orvix::Device& d, const std::function<void()>& draw) {
    d.Clear(0, nullptr, orvix::D3DCLEAR_TARGET | orvix::D3DCLEAR_ZBUFFER, 0xFF404040, 1, 0);
    d.BeginScene();
    draw();
    d.EndScene();
    d.Present();
}

// Floor: the same buffers drawn with one bind and one draw call per list, no states.
void BM_DrawBare(benchmark::State& state) {
    if (device()->mode() != orvix::Device::Mode::Offscreen) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const auto& m = orvix::detail::sfModelAccess::model(drawModel().model);
    orvix::Device& d = *device();
    for (auto _ : state)
        frame(d, [&] {
            d.SetVertexShader(0x112);
            for (const auto& so : m.lods[0].subObjects) {
                d.SetStreamSource(0, so.vertices, 32);
                for (const auto& list : so.lists) {
                    d.SetIndices(list.indices, 0);
                    d.DrawIndexedPrimitive(orvix::D3DPT_TRIANGLELIST, list.lowest,
                                           orvix::UINT(list.highest) - list.lowest + 1, 0,
                                           list.indexCount / 3);
                }
            }
        });
}

void BM_ShowModel(benchmark::State& state) {
    if (device()->mode() != orvix::Device::Mode::Offscreen) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    orvix::sfModel& m = drawModel().model;
    orvix::Device& d = *device();
    frame(d, [&] { m.showModel(1, -1); }); // the first frame records the state blocks
    for (auto _ : state)
        frame(d, [&] { m.showModel(1, -1); });
}

BENCHMARK(BM_ReadAndCompileText)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(3);
BENCHMARK(BM_LoadText)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(3);
BENCHMARK(BM_ReadAndExpandCompressed)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(3);
BENCHMARK(BM_LoadCompressed)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(3);
BENCHMARK(BM_DrawBare)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(3);
BENCHMARK(BM_ShowModel)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    // A GUI application lets the drawing benchmarks make a GL context (under Xvfb too).
    std::unique_ptr<QCoreApplication> app;
    if (qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    benchmark::Initialize(&argc, argv);
    files(); // written before any timing starts
    // One untimed round of each, so that every measurement meets the allocator as the
    // others left it (glibc raises its mmap threshold after the first large frees).
    for (const std::string* path : {&files().text, &files().packed}) {
        readAndCompile(*path);
        orvix::sfModel m;
        m.setFileName(QString::fromStdString(*path));
    }
    BestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // GL objects go before the application that their context needs.
    theModel.reset();
    theDevice.reset();
    ratio(reporter, "text shape load (40000 vertices, 60000 triangles, one 512x512 texture)",
          "BM_LoadText", "BM_ReadAndCompileText", 1e3, "ms", 2.0);
    ratio(reporter, "compressed shape load", "BM_LoadCompressed", "BM_ReadAndExpandCompressed", 1e3,
          "ms", 2.0);
    ratio(reporter, "frame of 10000 triangles in 50 lists", "BM_ShowModel", "BM_DrawBare", 1e6,
          "us", 1.5);
    return 0;
}
