// The preview as the user meets it: from a selection in the main window's list to the
// preview's frame presented (the row read, the shape loaded and framed, the panel filled),
// for a real shape of four levels (DK10f, from ../shared/realdata) and a generated shape of
// 60,000 triangles, against the floor of loading the same shape onto the same viewport and
// drawing it once; and a turn of the orbit, against drawing the same model once. Each step
// ends with its frame on the screen. Goals: a
// selection within 1.5x of its floor and within one 60 Hz frame (16.7 ms) for shapes up to
// 1 MB; a turn within one frame.
//
// Needs a display (run under xvfb-run).

#include "best_reporter.h"
#include "core/funciones.h"
#include "core/programstart.h"
#include "core/scripteddialogs.h"
#include "ui/principal.h"
#include "ui/visor3d.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <orvix/d3dx.h>
#include <orvix/sfCanvas.h>
#include <orvix/sfModel.h>

namespace {

const QString realShape = QStringLiteral(KESTRIN_REALDATA "/shapes/DK10f_A1tPnt5dLft_compressed.s");

// A text shape of `side` x `side` squares (two triangles each) in 20 triangle lists, inside
// its view sphere.
QByteArray gridShape(int side) {
    const int across = side + 1;
    QString t = QStringLiteral(
        "SIMISA@@@@@@@@@@JINX0s1t______\r\n\r\nshape ( shape_header ( 00000000 00000000 ) "
        "volumes ( 1 vol_sphere ( vector ( 0 0 0 ) 13 ) ) shader_names ( 1 named_shader ( "
        "TexDiff ) ) texture_filter_names ( 1 named_filter_mode ( MipLinear ) ) points ( ");
    t += QString::number(across * across);
    for (int i = 0; i < across; ++i)
        for (int j = 0; j < across; ++j)
            t += QStringLiteral(" point ( %1 %2 %3 )")
                     .arg(i * 18.0 / side - 9, 0, 'f', 3)
                     .arg(((i * 7 + j * 3) % 11) * 0.05, 0, 'f', 2)
                     .arg(j * 18.0 / side - 9, 0, 'f', 3);
    t += QStringLiteral(
        " ) uv_points ( 1 uv_point ( 0 0 ) ) normals ( 1 vector ( 0 1 0 ) ) sort_vectors ( 0 ) "
        "colours ( 0 ) matrices ( 1 matrix MAIN ( 1 0 0 0 1 0 0 0 1 0 0 0 ) ) images ( 1 image ( "
        "none.ace ) ) textures ( 1 texture ( 0 0 0 ff000000 ) ) light_materials ( 0 ) "
        "light_model_cfgs ( 0 ) vtx_states ( 1 vtx_state ( 00000000 0 -5 0 00000002 ) ) "
        "prim_states ( 1 prim_state ( 00000000 0 tex_idxs ( 1 0 ) 0 0 0 ) ) lod_controls ( 1 "
        "lod_control ( distance_levels_header ( 0 ) distance_levels ( 1 distance_level ( "
        "distance_level_header ( dlevel_selection ( 2000 ) hierarchy ( 1 -1 ) ) sub_objects ( 1 "
        "sub_object ( sub_object_header ( 00000400 -1 -1 000001d2 000001c4 geometry_info ( 0 0 0 "
        "0 0 0 0 0 0 0 geometry_nodes ( 0 ) geometry_node_map ( 0 ) ) ) vertices ( ");
    t += QString::number(across * across);
    for (int v = 0; v < across * across; ++v)
        t +=
            QStringLiteral(" vertex ( 00000000 %1 0 ffffffff ff000000 vertex_uvs ( 1 0 ) )").arg(v);
    t += QStringLiteral(" ) vertex_sets ( 0 ) primitives ( 40");
    const int lists = 20, rowsPerList = (side + lists - 1) / lists;
    for (int l = 0; l < lists; ++l) {
        QString indices;
        int triangles = 0;
        for (int i = l * rowsPerList; i < std::min(side, (l + 1) * rowsPerList); ++i)
            for (int j = 0; j < side; ++j) {
                const int a = i * across + j, b = a + across;
                indices += QStringLiteral(" %1 %2 %3 %4 %5 %6")
                               .arg(a)
                               .arg(a + 1)
                               .arg(b)
                               .arg(b)
                               .arg(a + 1)
                               .arg(b + 1);
                triangles += 2;
            }
        QString zeros;
        for (int k = 0; k < triangles; ++k)
            zeros += QStringLiteral(" 0");
        t += QStringLiteral(" prim_state_idx ( 0 ) indexed_trilist ( vertex_idxs ( %1%2 ) "
                            "normal_idxs ( %3%4 ) flags ( %3%4 ) )")
                 .arg(triangles * 3)
                 .arg(indices)
                 .arg(triangles)
                 .arg(zeros);
    }
    t += QStringLiteral(" ) ) ) ) ) ) ) )\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(t.utf16()), t.size() * 2);
    return bytes;
}

class NoPrograms final : public kestrin::ProgramStarter {
public:
    bool start(const kestrin::Launch&) override { return false; }
};

// A route of two shapes opened in a shown main window, as a user has it.
struct Editor {
    QTemporaryDir dir;
    kestrin::ScriptedDialogs dialogs;
    NoPrograms starter;
    std::unique_ptr<kestrin::principal> window;
    bool haveReal = QFile::exists(realShape);
    QString shapes = dir.filePath(QStringLiteral("Ruta/shapes/"));

    Editor() {
        QDir().mkpath(shapes);
        std::vector<kestrin::ObjectRecord> rows(2);
        rows[0].tipo = rows[1].tipo = QStringLiteral("Static");
        rows[0].archivo = QStringLiteral("grid60k.s");
        rows[1].archivo = QStringLiteral("dk10f.s");
        QFile grid(shapes + rows[0].archivo);
        grid.open(QIODevice::WriteOnly);
        grid.write(gridShape(174)); // 60,552 triangles
        grid.close();
        if (haveReal) QFile::copy(realShape, shapes + rows[1].archivo);
        const QString ref = dir.filePath(QStringLiteral("Ruta/ruta.ref"));
        QFile out(ref);
        out.open(QIODevice::WriteOnly);
        out.write(kestrin::refFileBytes(rows));
        out.close();

        window = std::make_unique<kestrin::principal>(dialogs, starter,
                                                      dir.filePath(QStringLiteral("kestrin.dre")));
        window->show();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        window->abrirarchivo(ref);
    }
    orvix::sfCanvas& canvas() { return *window->sfCanvas1; }
};

std::unique_ptr<Editor> theEditor;
Editor& editor() {
    if (!theEditor) theEditor = std::make_unique<Editor>();
    return *theEditor;
}

bool drawable(benchmark::State& state, const QString& name) {
    if (name == u"dk10f.s" && !editor().haveReal) {
        state.SkipWithError("no real data in ../shared/realdata");
        return false;
    }
    editor().window->seleccionar(name); // also brings the device up
    const auto& device = editor().canvas().d3dd();
    if (!device || device->mode() == orvix::Device::Mode::Headless) {
        state.SkipWithError("no OpenGL context");
        return false;
    }
    return true;
}

// Every measurement ends with its frame on the screen: the window composed with it, which
// under llvmpipe costs as much as a small shape's loading.
void showFrame() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void select(benchmark::State& state, const QString& name) {
    if (!drawable(state, name)) return;
    for (auto _ : state) {
        editor().window->seleccionar(name);
        showFrame();
    }
}

// Floor: the same shape loaded onto the viewport's device, drawn once and shown.
void loadAndDraw(benchmark::State& state, const QString& name) {
    if (!drawable(state, name)) return;
    orvix::sfCanvas& canvas = editor().canvas();
    for (auto _ : state) {
        orvix::sfModel model;
        model.setD3dd(canvas.d3dd());
        model.setTextureSearchPath(QStringLiteral("..\\textures\\"));
        model.setFileName(editor().shapes + name);
        model.setMatrix(orvix::identityMatrix());
        if (canvas.beginScene()) {
            model.showModel(1, -1);
            canvas.endScene();
        }
        showFrame();
    }
}

void BM_SelectReal(benchmark::State& state) {
    select(state, QStringLiteral("dk10f.s"));
}
void BM_LoadAndDrawReal(benchmark::State& state) {
    loadAndDraw(state, QStringLiteral("dk10f.s"));
}
void BM_SelectGrid(benchmark::State& state) {
    select(state, QStringLiteral("grid60k.s"));
}
void BM_LoadAndDrawGrid(benchmark::State& state) {
    loadAndDraw(state, QStringLiteral("grid60k.s"));
}

// A turn: one mouse move with the left button held, and the frame it asks for.
void BM_TurnReal(benchmark::State& state) {
    if (!drawable(state, QStringLiteral("dk10f.s"))) return;
    orvix::sfCanvas& canvas = editor().canvas();
    const QPointF at = canvas.rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, canvas.mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, {});
    QCoreApplication::sendEvent(&canvas, &press);
    int step = 1;
    for (auto _ : state) {
        step = -step;
        const QPointF to = at + QPointF(step, 0);
        QMouseEvent move(QEvent::MouseMove, to, canvas.mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, {});
        QCoreApplication::sendEvent(&canvas, &move);
        showFrame(); // the frame the move asked for, drawn and shown
    }
    QMouseEvent release(QEvent::MouseButtonRelease, at, canvas.mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, {});
    QCoreApplication::sendEvent(&canvas, &release);
}

// Floor: the same model drawn once and shown.
void BM_DrawReal(benchmark::State& state) {
    if (!drawable(state, QStringLiteral("dk10f.s"))) return;
    orvix::sfCanvas& canvas = editor().canvas();
    orvix::sfModel model;
    model.setD3dd(canvas.d3dd());
    model.setFileName(editor().shapes + QStringLiteral("dk10f.s"));
    for (auto _ : state) {
        if (canvas.beginScene()) {
            model.showModel(1, -1);
            canvas.endScene();
        }
        showFrame();
    }
}

BENCHMARK(BM_LoadAndDrawReal)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3);
BENCHMARK(BM_SelectReal)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3);
BENCHMARK(BM_LoadAndDrawGrid)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3);
BENCHMARK(BM_SelectGrid)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3);
BENCHMARK(BM_DrawReal)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3);
BENCHMARK(BM_TurnReal)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) {
        std::fprintf(stderr,
                     "bench_preview needs a display: xvfb-run -a build/bin/bench_preview\n");
        return 1;
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // as the editor starts
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    editor(); // the route is written and opened before any timing starts
    BestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    theEditor.reset(); // the window and its GL objects go before the application
    ratio(reporter, "selection to frame, DK10f (154 KB, 4 levels)", "BM_SelectReal",
          "BM_LoadAndDrawReal", 1e3, "ms", 1.5);
    ratio(reporter, "selection to frame, 60552 triangles", "BM_SelectGrid", "BM_LoadAndDrawGrid",
          1e3, "ms", 1.5);
    ratio(reporter, "a turn of the orbit, DK10f", "BM_TurnReal", "BM_DrawReal", 1e3, "ms", 1.5);
    return 0;
}
