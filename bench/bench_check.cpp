// The route check of `kestrin-cli check --deep` on a route of 5,000 objects (4,000 text
// shapes of three textures each, 1,000 textures; names in the REF written in another
// letter case than on disk), next to the floor of reading the same shape files' bytes,
// measured in the same run. The check lists the missing files, then loads every shape and
// looks for its textures. Goal: a few seconds in all; the ratio shows what loading adds to
// reading.

#include "core/comparacion.h"
#include "core/shapecheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

using namespace kestrin;

namespace {

// 4,000 shapes and 1,000 texture names make the 5,000 REF names. Shapes are forma0.s to
// forma3999.s on disk.
constexpr int shapeCount = 4000;
constexpr int textureCount = 1000;

using Clock = std::chrono::steady_clock;
// Returns the time from a to b in seconds as a double. For example, 1,500 ms apart gives 1.5.
double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// A small text shape: a strip of `quads` quads on one sub-object, three images.
QString shapeText(int seed, int quads) {
    // The strip has quads + 1 columns of two points, and each point gets one uv and one vertex. So
    // quads = 20 gives 42 points, 42 vertices and 120 indices.
    QString points, uvs, vertices, indices;
    for (int i = 0; i <= quads; ++i)
        for (int side = 0; side < 2; ++side) {
            points += QStringLiteral(" point ( %1 %2 %3 )").arg(i).arg(side).arg(seed % 7);
            uvs += QStringLiteral(" uv_point ( %1 %2 )").arg(i % 2).arg(side);
            // v is the index of the point just added. The vertex uses it as its point index and,
            // in vertex_uvs, as its uv index.
            const int v = 2 * i + side;
            vertices += QStringLiteral(" vertex ( 00000000 %1 0 ffffffff ff000000 vertex_uvs "
                                       "( 1 %1 ) )")
                            .arg(v);
        }
    // Each quad i becomes two triangles, (2i, 2i+1, 2i+2) and (2i+1, 2i+3, 2i+2). For i = 0 that
    // gives 0 1 2 1 3 2.
    for (int i = 0; i < quads; ++i)
        indices += QStringLiteral(" %1 %2 %3 %2 %4 %3")
                       .arg(2 * i)
                       .arg(2 * i + 1)
                       .arg(2 * i + 2)
                       .arg(2 * i + 3);
    // These counts head the points, uv_points, vertices and vertex_idxs blocks, so they must match
    // the strings built above. normal_idxs and flags take quads * 2 entries, one per triangle.
    const int vertexCount = 2 * (quads + 1), indexCount = 6 * quads;
    // Images in upper case; most are in the route's textures folder in lower case.
    const QString images = QStringLiteral("3 image ( TEX%1.ACE ) image ( TEX%2.ACE ) "
                                          "image ( FALTA%3.ACE )")
                               .arg(seed % 900)
                               .arg((seed * 7) % 900)
                               .arg(seed % 50);
    // Each arg fills the lowest placeholder left. %1 is filled twice with vertexCount, the
    // three-string arg fills %2 to %4, and %9 is filled twice with the triangle count.
    return QStringLiteral(
               "SIMISA@@@@@@@@@@JINX0s1t______\r\n\r\nshape ( shape_header ( 00000000 00000000 ) "
               "volumes ( 1 vol_sphere ( vector ( 1 2 3 ) 10 ) ) shader_names ( 1 named_shader "
               "( TexDiff ) ) texture_filter_names ( 1 named_filter_mode ( MipLinear ) ) "
               "points ( %1%2 ) uv_points ( %1%3 ) normals ( 1 vector ( 0 1 0 ) ) sort_vectors "
               "( 0 ) colours ( 0 ) matrices ( 1 matrix MAIN ( 1 0 0 0 1 0 0 0 1 0 0 0 ) ) "
               "images ( %4 ) textures ( 3 texture ( 0 0 0 ff000000 ) texture ( 1 0 0 ff000000 "
               ") texture ( 2 0 0 ff000000 ) ) light_materials ( 0 ) light_model_cfgs ( 0 ) "
               "vtx_states ( 1 vtx_state ( 00000000 0 -5 0 00000002 ) ) prim_states ( 3 "
               "prim_state ( 00000000 0 tex_idxs ( 1 0 ) 0 0 0 ) prim_state ( 00000000 0 "
               "tex_idxs ( 1 1 ) 0 0 0 ) prim_state ( 00000000 0 tex_idxs ( 1 2 ) 0 0 0 ) ) "
               "lod_controls ( 1 lod_control ( distance_levels_header ( 0 ) distance_levels ( 1 "
               "distance_level ( distance_level_header ( dlevel_selection ( 2000 ) hierarchy ( "
               "1 -1 ) ) sub_objects ( 1 sub_object ( sub_object_header ( 00000400 -1 -1 "
               "000001d2 000001c4 geometry_info ( 0 0 0 0 0 0 0 0 0 0 geometry_nodes ( 0 ) "
               "geometry_node_map ( 0 ) ) ) vertices ( %5%6 ) vertex_sets ( 0 ) primitives ( 1 "
               "prim_state_idx ( 0 ) indexed_trilist ( vertex_idxs ( %7%8 ) normal_idxs ( %9 ) "
               "flags ( %9 ) ) ) ) ) ) ) ) ) )\r\n")
        .arg(vertexCount)
        .arg(points, uvs, images)
        .arg(vertexCount)
        .arg(vertices)
        .arg(indexCount)
        .arg(indices)
        .arg(quads * 2);
}

// Writes the FF FE byte-order mark, then the string's UTF-16 code units as held in memory. The
// file closes when f goes out of scope.
void writeUtf16(const QString& path, const QString& text) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("\xFF\xFE", 2);
    f.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

struct Route {
    QTemporaryDir dir;
    // Initialised after dir because members are built in declaration order. The trailing slash
    // lets callers append relative paths.
    QString folder = dir.path() + u'/';
    QStringList names, shapePaths;

    Route() {
        QDir(dir.path()).mkpath(QStringLiteral("shapes"));
        QDir(dir.path()).mkpath(QStringLiteral("textures"));
        for (int i = 0; i < shapeCount; ++i) {
            const QString file = QStringLiteral("shapes/forma%1.s").arg(i);
            // Each shape gets 20 to 59 quads (20 + i % 40), so file sizes vary across the route.
            writeUtf16(dir.filePath(file), shapeText(i, 20 + i % 40));
            shapePaths.append(dir.filePath(file));
            // The REF name differs in case from the file written on disk ("Forma1.S" against
            // "forma1.s"), so the check has to match without case to find it.
            names.append(QStringLiteral("Forma%1.S").arg(i));
        }
        // Only tex0 to tex899 are created, as empty files. So the names Tex900 to Tex999 have no
        // file, and no FALTA image named by any shape exists.
        for (int i = 0; i < 900; ++i)
            QFile(dir.filePath(QStringLiteral("textures/tex%1.ace").arg(i)))
                .open(QIODevice::WriteOnly);
        for (int i = 0; i < textureCount; ++i)
            names.append(QStringLiteral("Tex%1.Ace").arg(i));
        // Sorted without case, so the shape and texture names interleave by letter.
        names.sort(Qt::CaseInsensitive);
    }
};

// The route is built once, on the first call, which comes from inside readFloor. The directory is
// removed when the static is destroyed at exit.
Route& route() {
    static Route r;
    return r;
}

// Opens each shape and adds up the sizes of its full contents. DoNotOptimize keeps the reads from
// being discarded as unused.
double readFloor() {
    const auto start = Clock::now();
    qint64 bytes = 0;
    for (const QString& path : route().shapePaths) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        bytes += f.readAll().size();
    }
    benchmark::DoNotOptimize(bytes);
    return seconds(start, Clock::now());
}

void BM_DeepCheck(benchmark::State& state) {
    // Both start at 1e9, so the first measurement always replaces them.
    double best = 1e9, floor = 1e9;
    std::size_t missing = 0;
    std::vector<ShapeFinding> findings;
    for (auto _ : state) {
        // The floor is measured in the same iteration just before the check, so both see the same
        // file cache.
        floor = std::min(floor, readFloor());
        const auto start = Clock::now();
        missing = missingFiles(route().names, route().folder).size();
        findings = checkShapes(route().names, route().folder);
        const double t = seconds(start, Clock::now());
        best = std::min(best, t);
        // With UseManualTime this is the reported iteration time, so readFloor's time stays out of
        // it.
        state.SetIterationTime(t);
    }
    state.counters["floor_ms"] = floor * 1000;
    // For example, a best of 900 ms over a floor of 300 ms prints 3.0.
    state.counters["ratio"] = best / floor;
    std::printf("check --deep of %d objects: %.0f ms, floor (reading %d shapes) %.0f ms, "
                "ratio %.1f; %zu missing, %zu findings (first: %s)\n",
                shapeCount + textureCount, best * 1000, shapeCount, floor * 1000, best / floor,
                missing, findings.size(),
                findings.empty() ? ""
                                 : qPrintable(findings[0].archivo + u' ' + findings[0].detail));
}

} // namespace

// Three iterations; best and floor are the minimum over them.
BENCHMARK(BM_DeepCheck)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
