// Loading and saving a large REF file, each next to a floor measured in the same run:
//   load floor: the same rows inserted into a fresh SQLCipher file in one transaction with
//               one prepared statement (rows already in memory, nothing parsed);
//   save floor: the same rows read back with one query and the same bytes written out.
// Prints each time, its floor and their ratio, and the 100,000 / 10,000 ratio of each.

#include "core/catalogue.h"
#include "core/funciones.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <sqlcipher/sqlite3.h>

using namespace kestrin;

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Builds n rows that are the same on every call with the same n, because the generator is always
// seeded with 42. Fields cycle with i: every 50th row (i = 0, 50, 100, …) is "Pickup" with
// surtidor "_FUEL_WATER_", and the others are "Static" with a single space. sombra repeats four
// values, and alineacion is empty when i is a multiple of 3.
std::vector<ObjectRecord> makeRows(int n) {
    std::mt19937 rng(42);
    std::vector<ObjectRecord> rows;
    // resize default-constructs all n rows up front, so the loop fills each one in place through a
    // reference.
    rows.resize(size_t(n));
    const char* shadows[] = {"", "Dynamic", "Rect", "Round"};
    for (int i = 0; i < n; ++i) {
        ObjectRecord& r = rows[size_t(i)];
        r.tipo = i % 50 == 0 ? "Pickup" : "Static";
        // The draw is zero-padded to five digits and then followed by i, so a draw of 42 at i = 7
        // gives "Obj_00042_7.s". The i suffix keeps names distinct even when two draws coincide.
        r.archivo = QStringLiteral("Obj_%1_%2.s").arg(rng() % 100000, 5, 10, QChar('0')).arg(i);
        r.clase = QStringLiteral("Clase %1").arg(i % 60);
        r.descripcion = QStringLiteral("Objeto de prueba número %1").arg(i);
        r.sombra = shadows[i % 4];
        r.alineacion = i % 3 ? "None" : "";
        r.ocolisionable = i % 7 == 0 ? "1" : "0";
        r.surtidor = i % 50 == 0 ? "_FUEL_WATER_" : " ";
    }
    return rows;
}

// One generated file per size, kept for the whole run.
struct Fixture {
    QTemporaryDir dir;
    std::vector<ObjectRecord> rows;
    QString refPath;
};
// The fixture for each size is built on the first call and kept in a function-local static map
// until the process exits. The rows and the REF file are therefore generated once and shared by
// both benchmarks and all their iterations.
Fixture& fixture(int n) {
    static std::map<int, std::unique_ptr<Fixture>> all;
    // operator[] inserts a null pointer for a size not seen before, which the test below then
    // fills.
    auto& f = all[n];
    if (!f) {
        f = std::make_unique<Fixture>();
        f->rows = makeRows(n);
        f->refPath = f->dir.filePath("big.ref");
        QFile out(f->refPath);
        out.open(QIODevice::WriteOnly);
        out.write(refFileBytes(f->rows));
    }
    return *f;
}

// Accepts SQLITE_OK and also SQLITE_DONE, which sqlite3_step returns when an INSERT finishes. Any
// other code prints the connection's last error and aborts the whole process.
void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

// The floor of loading: a fresh encrypted file, one transaction, one prepared statement.
double insertFloor(const std::vector<ObjectRecord>& rows, const QString& path) {
    // Removing the previous iteration's database makes every floor insert into an empty table
    // instead of appending.
    QFile::remove(path);
    sqlite3* db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db);
    // The key is set right after opening and before any statement, so the new file is created
    // encrypted.
    check(sqlite3_key(db, "kovrim", 6), db);
    // Schema setup runs before the clock starts, so the floor counts only the transaction, the
    // prepare, the inserts and the commit.
    check(sqlite3_exec(db,
                       "PRAGMA locking_mode=EXCLUSIVE;"
                       "CREATE TABLE t(a TEXT,b TEXT,c TEXT,d TEXT,e TEXT,f TEXT,g TEXT,h TEXT,"
                       "i TEXT,j TEXT,k TEXT,l TEXT); CREATE INDEX ti ON t(c);",
                       nullptr, nullptr, nullptr),
          db);
    const auto start = Clock::now();
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* s = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?,?,?,?,?,?,?,?,?,?,?,?)", -1, &s, nullptr),
          db);
    for (const ObjectRecord& r : rows) {
        for (int c = 0; c < ObjectRecord::columnCount; ++c)
            sqlite3_bind_text16(s, c + 1, r[c].utf16(), int(r[c].size() * 2), SQLITE_TRANSIENT);
        check(sqlite3_step(s), db);
        // Resetting lets the one prepared statement run again for the next row, whose values
        // overwrite every bound column.
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    // The clock stops before sqlite3_close, so closing the connection is not part of the floor.
    const double t = seconds(start, Clock::now());
    sqlite3_close(db);
    return t;
}

// Best (smallest) seconds seen for one size. Both start at 1e9, so the first measurement always
// replaces them.
struct Figures {
    double time = 1e9, floor = 1e9;
};
// Keyed by row count, filled by the benchmarks and read by summary once all runs are done.
std::map<int, Figures> loadFigures, saveFigures;

void BM_Load(benchmark::State& state) {
    Fixture& f = fixture(int(state.range(0)));
    Figures& fig = loadFigures[int(state.range(0))];
    for (auto _ : state) {
        // The floor and the catalogue rebuild happen inside the loop but outside the interval
        // given to SetIterationTime. Only cargarref is reported as the iteration's time.
        fig.floor = std::min(fig.floor, insertFloor(f.rows, f.dir.filePath("floor.db")));
        Catalogue catalogue = Catalogue::rebuild(f.dir.filePath("kestrin.dre"));
        const auto start = Clock::now();
        const LoadResult r = cargarref(catalogue, f.refPath + "||abrir");
        const double t = seconds(start, Clock::now());
        fig.time = std::min(fig.time, t);
        state.SetIterationTime(t);
        // A load must store exactly as many rows as were generated; otherwise the run is marked as
        // failed.
        if (r.stored != qsizetype(f.rows.size())) state.SkipWithError("rows lost");
        catalogue.close(true);
    }
    state.counters["floor_ms"] = fig.floor * 1000;
    state.counters["ratio"] = fig.time / fig.floor;
}

void BM_Save(benchmark::State& state) {
    Fixture& f = fixture(int(state.range(0)));
    Figures& fig = saveFigures[int(state.range(0))];
    // The catalogue is loaded once, before the loop, so every iteration saves the same content.
    Catalogue catalogue = Catalogue::rebuild(f.dir.filePath("kestrin.dre"));
    cargarref(catalogue, f.refPath + "||abrir");
    const QString out = f.dir.filePath("out.ref");
    for (auto _ : state) {
        // Floor: the rows read back through one plain query, the same bytes written out.
        auto start = Clock::now();
        const QByteArray bytes = refFileBytes(catalogue.allObjects());
        QFile plain(f.dir.filePath("floor.ref"));
        plain.open(QIODevice::WriteOnly);
        plain.write(bytes);
        plain.close();
        fig.floor = std::min(fig.floor, seconds(start, Clock::now()));

        start = Clock::now();
        const SaveResult r = guardarref(catalogue, out);
        const double t = seconds(start, Clock::now());
        fig.time = std::min(fig.time, t);
        state.SetIterationTime(t);
        if (!r.ok) state.SkipWithError("save failed");
    }
    state.counters["floor_ms"] = fig.floor * 1000;
    state.counters["ratio"] = fig.time / fig.floor;
    catalogue.close(true);
}

// UseManualTime makes the reported times the values passed to SetIterationTime, and Iterations(3)
// fixes the number of rounds.
BENCHMARK(BM_Load)->Arg(10000)->Arg(100000)->Iterations(3)->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(10000)->Arg(100000)->Iterations(3)->UseManualTime()->Unit(
    benchmark::kMillisecond);

// figs[] would insert a default entry holding 1e9 if a size were missing, which is why main checks
// both sizes with count() first. The sizes differ tenfold, so linear scaling gives 10: for
// example, 120 ms against 12 ms prints 10.0.
void summary(const char* name, std::map<int, Figures>& figs, double goal) {
    const Figures& big = figs[100000];
    const Figures& small = figs[10000];
    std::printf("%s 100000 objects: %.0f ms, floor %.0f ms, ratio %.2f (goal <= %.0f); "
                "100000/10000 time ratio %.1f (linear: 10)\n",
                name, big.time * 1000, big.floor * 1000, big.time / big.floor, goal,
                big.time / small.time);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The goals 2 and 3 are only printed next to the ratio; nothing fails when they are exceeded.
    if (loadFigures.count(100000) && loadFigures.count(10000)) summary("load", loadFigures, 2);
    if (saveFigures.count(100000) && saveFigures.count(10000)) summary("save", saveFigures, 3);
    return 0;
}
