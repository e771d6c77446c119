// The catalogue dialogs on a 100,000-object catalogue, each next to a floor measured in the
// same run on a plain SQLCipher file holding the same rows:
//   search "*a*", the class list and one class's objects: the same queries through the raw
//   API with the engine's own LIKE and case-insensitive collation (goal <= 1.5);
//   a mass insert of 1,000 marked files, each looked up and stored in its own savepoint:
//   the same 1,000 rows bulk-inserted into the same kind of catalogue with
//   one prepared statement in one transaction (goal <= 2).

#include "core/catalogue.h"
#include "core/catalogue_testing.h"
#include "core/insercion.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <sqlcipher/sqlite3.h>

using namespace kestrin;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int objectCount = 100000;
constexpr int massCount = 1000;
constexpr int runs = 9;

// The fastest of `runs` runs, in seconds.
double best(const std::function<void()>& work) {
    double t = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        t = std::min(t, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return t;
}

ObjectRecord object(int i, std::mt19937& rng) {
    static const char* const words[] = {"casa",  "Roca",  "ARBOL", "puente", "Senal",
                                        "poste", "tunel", "Muro",  "depot",  "verja"};
    ObjectRecord r;
    r.tipo = QStringLiteral("Static");
    r.archivo = QStringLiteral("%1_%2_%3.s")
                    .arg(QString::fromLatin1(words[rng() % 10]))
                    .arg(rng() % 100000, 5, 10, QChar(u'0'))
                    .arg(i);
    r.clase = QStringLiteral("Clase %1").arg(i % 60);
    r.descripcion = QStringLiteral("Objeto de prueba %1").arg(i);
    r.sombra = QStringLiteral("Rect");
    r.surtidor = QString();
    return r;
}

void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

// A plain encrypted file with the same rows and indexes, queried through the raw API.
class Floor {
public:
    Floor(const QString& path, const std::vector<ObjectRecord>& rows) {
        check(sqlite3_open(path.toUtf8().constData(), &db_), db_);
        check(sqlite3_key(db_, "kovrim", 6), db_);
        check(sqlite3_exec(
                  db_,
                  "PRAGMA locking_mode=EXCLUSIVE; PRAGMA synchronous=OFF;"
                  "PRAGMA journal_mode=MEMORY; PRAGMA temp_store=MEMORY; PRAGMA cache_size=-65536;"
                  "CREATE TABLE t(a TEXT,b TEXT COLLATE NOCASE,c TEXT COLLATE NOCASE,"
                  "d TEXT,e TEXT,f TEXT,g TEXT,h TEXT,i TEXT,j TEXT,k TEXT,l TEXT);"
                  "CREATE INDEX tc ON t(c); CREATE INDEX tb ON t(b);",
                  nullptr, nullptr, nullptr),
              db_);
        insert(rows);
    }
    ~Floor() { sqlite3_close(db_); }
    void insert(const std::vector<ObjectRecord>& rows) {
        check(sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr), db_);
        sqlite3_stmt* s = nullptr;
        check(sqlite3_prepare_v2(db_, "INSERT INTO t VALUES(?,?,?,?,?,?,?,?,?,?,?,?)", -1, &s,
                                 nullptr),
              db_);
        for (const ObjectRecord& r : rows) {
            for (int c = 0; c < ObjectRecord::columnCount; ++c)
                sqlite3_bind_text16(s, c + 1, r[c].utf16(), int(r[c].size() * 2), SQLITE_TRANSIENT);
            check(sqlite3_step(s), db_);
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        check(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr), db_);
    }
    // The first column of every row, as the dialogs take it.
    QStringList column(const char* sql, const char* argument = nullptr) {
        sqlite3_stmt* s = nullptr;
        check(sqlite3_prepare_v2(db_, sql, -1, &s, nullptr), db_);
        if (argument) sqlite3_bind_text(s, 1, argument, -1, SQLITE_STATIC);
        QStringList values;
        while (sqlite3_step(s) == SQLITE_ROW)
            values.append(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                                  sqlite3_column_bytes(s, 0)));
        sqlite3_finalize(s);
        return values;
    }

private:
    sqlite3* db_ = nullptr;
};

void report(const char* what, double time, double floor, double goal, qsizetype rows) {
    std::printf("%-22s %8.2f ms  floor %8.2f ms  ratio %.2f (goal <= %.1f)  %lld rows\n", what,
                time * 1000, floor * 1000, time / floor, goal, static_cast<long long>(rows));
}

} // namespace

int main() {
    QTemporaryDir dir;
    std::mt19937 rng(7);
    std::vector<ObjectRecord> rows;
    rows.reserve(objectCount);
    for (int i = 0; i < objectCount; ++i)
        rows.push_back(object(i, rng));

    Catalogue catalogue = Catalogue::rebuild(dir.filePath(QStringLiteral("kestrin.dre")));
    {
        auto insert = catalogue.bulkInsert(Table::abrir);
        for (const ObjectRecord& r : rows)
            insert.insert(r);
        insert.commit();
    }
    Floor floor(dir.filePath(QStringLiteral("floor.db")), rows);

    std::printf("catalogue dialogs on %d objects (best of %d runs)\n", objectCount, runs);
    QStringList found, floorFound;
    double t = best([&] { found = catalogue.fileNamesLike(QStringLiteral("*a*")); });
    double f = best([&] {
        floorFound = floor.column("SELECT b FROM t WHERE b LIKE '%a%' ORDER BY b ASC, rowid");
    });
    if (found.size() != floorFound.size()) std::fprintf(stderr, "search: counts differ\n");
    report("search *a*", t, f, 1.5, found.size());

    t = best([&] { found = catalogue.classes(); });
    f = best([&] {
        floorFound = floor.column("SELECT DISTINCT c FROM t INDEXED BY tc ORDER BY c ASC");
    });
    if (found.size() != floorFound.size()) std::fprintf(stderr, "classes: counts differ\n");
    report("class list", t, f, 1.5, found.size());

    t = best([&] { found = catalogue.fileNamesOfClass(QStringLiteral("Clase 7")); });
    f = best([&] {
        floorFound = floor.column("SELECT b FROM t INDEXED BY tc WHERE c = ? ORDER BY b ASC, rowid",
                                  "Clase 7");
    });
    if (found.size() != floorFound.size()) std::fprintf(stderr, "class: counts differ\n");
    report("objects of a class", t, f, 1.5, found.size());

    // Mass insert: 1,000 names new to the 100,000-object catalogue, each committed as the
    // dialog does; after each timing the new rows go again, so every run starts the same.
    std::vector<ObjectRecord> batch;
    QStringList names;
    for (int i = 0; i < massCount; ++i) {
        batch.push_back(object(objectCount + i, rng));
        names.append(batch.back().archivo);
    }
    ObjectRecord shared = batch.front();
    const StoreByName how{[](const QString&) { return true; },
                          [&](Catalogue& c, const QString& name) {
                              shared.archivo = name;
                              c.insert(shared);
                          },
                          [](const QString& name, const QString& reason) {
                              std::fprintf(stderr, "%s: %s\n", qPrintable(name),
                                           qPrintable(reason));
                          }};
    const auto dropNewRows = [&] {
        CatalogueTesting::execute(catalogue, "DELETE FROM abrir WHERE rowid > 100000");
    };
    double mass = 1e9, bulk = 1e9;
    for (int run = 0; run < runs; ++run) {
        auto start = Clock::now();
        if (storeByName(catalogue, names, how) != massCount) std::fprintf(stderr, "lost rows\n");
        mass = std::min(mass, std::chrono::duration<double>(Clock::now() - start).count());
        dropNewRows();

        start = Clock::now();
        auto insert = catalogue.bulkInsert(Table::abrir);
        for (const ObjectRecord& r : batch)
            insert.insert(r);
        insert.commit();
        bulk = std::min(bulk, std::chrono::duration<double>(Clock::now() - start).count());
        dropNewRows();
    }
    report("mass insert 1000", mass, bulk, 2.0, massCount);
    return 0;
}
