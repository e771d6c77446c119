#include "core/catalogue.h"

#include "core/catalogue_testing.h"
#include "core/textmatch.h"

#include <QFile>
#include <QLockFile>
#include <sqlcipher/sqlite3.h>

namespace kestrin {

namespace {

constexpr char password[] = "kovrim";

QString errorText(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

[[noreturn]] void fail(sqlite3* db, const QString& what) {
    throw CatalogueError(what + QStringLiteral(": ") + errorText(db));
}

void exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        throw CatalogueError(text);
    }
}

void bindText(sqlite3_stmt* s, int index, QStringView value) {
    if (value.isEmpty()) {
        sqlite3_bind_text(s, index, "", 0, SQLITE_STATIC); // never NULL: rows hold strings
    } else {
        sqlite3_bind_text16(s, index, value.utf16(), int(value.size() * 2), SQLITE_TRANSIENT);
    }
}

QString columnText(sqlite3_stmt* s, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(s, column)) : QString();
}

int generalCollation(void*, int na, const void* a, int nb, const void* b) {
    return compareGeneralUtf8(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
}

void deletePattern(void* p) {
    delete static_cast<LikePattern*>(p);
}

// like(pattern, text): the engine's LIKE with the catalogue's own wildcards. The compiled
// pattern is cached on the statement while its argument stays the same.
void likeFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    auto* pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(context, 0));
    if (!pattern) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        pattern = new LikePattern(QString::fromUtf8(p, sqlite3_value_bytes(argv[0])));
        sqlite3_set_auxdata(context, 0, pattern, deletePattern);
        pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(context, 0));
        if (!pattern) return sqlite3_result_error_nomem(context);
    }
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    sqlite3_result_int(context, pattern->matchesUtf8(t, sqlite3_value_bytes(argv[1])));
}

// The widest value each column takes, in characters; 0 for no limit.
constexpr std::array<int, ObjectRecord::columnCount> columnWidths = {0, 0, 255, 0, 0, 0,
                                                                     1, 1, 1,   1, 1, 13};

QString columnDefinitions() {
    QString sql;
    for (size_t c = 0; c < columnNames.size(); ++c) {
        const QString column = QString::fromLatin1(columnNames[c]);
        if (!sql.isEmpty()) sql += QStringLiteral(", ");
        sql += column + QStringLiteral(" TEXT COLLATE general");
        if (columnWidths[c])
            sql += QStringLiteral(" CHECK(length(%1) <= %2)").arg(column).arg(columnWidths[c]);
    }
    return sql;
}

// Characters of a text, a pair of surrogates counting as one.
qsizetype characterCount(QStringView text) {
    qsizetype n = text.size();
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) --n, ++i;
    return n;
}

// Why a row does not fit its columns, measured before it reaches the engine: the engine's
// length() stops at a NUL, which would let a wider value in.
std::optional<QString> widthProblem(const ObjectView& r) {
    for (size_t c = 0; c < r.columns.size(); ++c) {
        const qsizetype n = characterCount(r.columns[c]);
        if (columnWidths[c] && n > columnWidths[c])
            return QStringLiteral("El valor de %1 tiene %2 caracteres y caben %3")
                .arg(QString::fromLatin1(columnNames[c]))
                .arg(n)
                .arg(columnWidths[c]);
    }
    return std::nullopt;
}

void checkWidths(const ObjectView& r) {
    if (const auto problem = widthProblem(r)) throw CatalogueError(*problem);
}

const char* insertSql(Table t) {
    return t == Table::abrir ? "INSERT INTO abrir VALUES(?,?,?,?,?,?,?,?,?,?,?,?)"
                             : "INSERT INTO preimp VALUES(?,?,?,?,?,?,?,?,?,?,?,?)";
}

// Appends `text` as UTF-8; a lone surrogate becomes U+FFFD, as the engine itself would store it.
void appendUtf8(std::string& out, QStringView text) {
    const char16_t* d = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = d[i];
        if (c < 0x80) {
            out += char(c);
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(d[i + 1]))
            c = QChar::surrogateToUcs4(char16_t(c), d[++i]);
        else if (QChar::isSurrogate(c))
            c = 0xFFFD;
        if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
        } else {
            if (c < 0x10000) {
                out += char(0xE0 | (c >> 12));
            } else {
                out += char(0xF0 | (c >> 18));
                out += char(0x80 | ((c >> 12) & 0x3F));
            }
            out += char(0x80 | ((c >> 6) & 0x3F));
        }
        out += char(0x80 | (c & 0x3F));
    }
}

// Binds a whole row from one UTF-8 buffer, so storing a row costs no allocation.
void bindRecord(sqlite3_stmt* s, const ObjectView& r, std::string& buffer) {
    std::array<size_t, ObjectRecord::columnCount + 1> ends{};
    buffer.clear();
    for (size_t c = 0; c < r.columns.size(); ++c) {
        appendUtf8(buffer, r.columns[c]);
        ends[c + 1] = buffer.size();
    }
    for (size_t c = 0; c < r.columns.size(); ++c)
        sqlite3_bind_text(s, int(c + 1), buffer.data() + ends[c], int(ends[c + 1] - ends[c]),
                          SQLITE_STATIC);
}

} // namespace

QString tableName(Table table) {
    return table == Table::abrir ? QStringLiteral("abrir") : QStringLiteral("preimp");
}

std::optional<Table> tableFromName(QStringView name) {
    if (name == u"abrir") return Table::abrir;
    if (name == u"preimp") return Table::preimp;
    return std::nullopt;
}

struct Catalogue::Connection {
    QString path;
    std::unique_ptr<QLockFile> lock;
    sqlite3* db = nullptr;
    int depth = 0; // transactions open, the outermost one included
    // Prepared statements kept for the connection's life, by their text's address: the
    // editor runs a handful of fixed statements many times over (a mass insert looks up and
    // inserts once per file), and preparing costs more than running them.
    std::vector<std::pair<const char*, sqlite3_stmt*>> prepared;

    sqlite3_stmt* cached(const char* sql) {
        for (const auto& [text, statement] : prepared)
            if (text == sql) return statement;
        return nullptr;
    }
    void closeDatabase() {
        for (const auto& entry : prepared)
            sqlite3_finalize(entry.second);
        prepared.clear();
        if (db) sqlite3_close_v2(db);
        db = nullptr;
        depth = 0;
    }
    ~Connection() { closeDatabase(); }
};

namespace {

// A prepared statement for one use: taken from the connection's cache (and reset for the
// next use when done), or prepared afresh when the cached one is still running, as when a
// caller walks one result while running the same statement again.
class Statement {
public:
    Statement(Catalogue::Connection& c, const char* sql) : db_(c.db) {
        s_ = c.cached(sql);
        if (s_ && !sqlite3_stmt_busy(s_)) return;
        const bool keep = !s_;
        if (sqlite3_prepare_v2(db_, sql, -1, &s_, nullptr) != SQLITE_OK)
            fail(db_, QString::fromUtf8(sql));
        if (keep)
            c.prepared.emplace_back(sql, s_);
        else
            owned_ = true;
    }
    ~Statement() {
        if (owned_) {
            sqlite3_finalize(s_);
        } else {
            sqlite3_reset(s_);
            sqlite3_clear_bindings(s_);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, QStringView value) {
        bindText(s_, index, value);
        return *this;
    }
    // True while a row is available.
    bool step() {
        const int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) fail(db_, QString::fromUtf8(sqlite3_sql(s_)));
        return false;
    }
    void run() {
        while (step()) {
        }
    }
    QString text(int column) const { return columnText(s_, column); }
    // The first column of every row.
    QStringList column() {
        QStringList values;
        while (step())
            values.append(text(0));
        return values;
    }
    std::string_view utf8(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s_, column));
        return text ? std::string_view(text, size_t(sqlite3_column_bytes(s_, column)))
                    : std::string_view();
    }
    ObjectRecord record() const {
        ObjectRecord r;
        for (int c = 0; c < ObjectRecord::columnCount; ++c)
            r[c] = columnText(s_, c);
        return r;
    }

private:
    sqlite3* db_;
    sqlite3_stmt* s_ = nullptr;
    bool owned_ = false;
};

} // namespace

Catalogue::Catalogue(std::shared_ptr<Connection> connection) : c_(std::move(connection)) {}
Catalogue::Catalogue(Catalogue&&) noexcept = default;
Catalogue& Catalogue::operator=(Catalogue&&) noexcept = default;
Catalogue::~Catalogue() = default;

Catalogue Catalogue::rebuild(const QString& path) {
    auto c = std::make_shared<Connection>();
    c->path = path;

    // The lock outlives the connection's open file: it is what tells a second editor that
    // this catalogue is taken, even between two of its operations.
    c->lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
    c->lock->setStaleLockTime(0); // only a lock whose process is gone counts as stale
    if (!c->lock->tryLock(0)) {
        if (c->lock->error() == QLockFile::LockFailedError)
            throw CatalogueBusy(
                QStringLiteral("Otro Kestrin en marcha está usando el catálogo %1.").arg(path));
        throw CatalogueError(QStringLiteral("No se puede bloquear el catálogo %1.").arg(path));
    }

    for (const QString& leftover : {path, path + QStringLiteral("-journal")}) {
        QFile f(leftover);
        if (f.exists() && !f.remove())
            throw CatalogueError(
                QStringLiteral("No se puede borrar %1: %2").arg(leftover, f.errorString()));
    }

    const QByteArray file = path.toUtf8();
    if (sqlite3_open_v2(file.constData(), &c->db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        fail(c->db, QStringLiteral("No se puede crear el catálogo %1").arg(path));
    if (sqlite3_key(c->db, password, int(sizeof password - 1)) != SQLITE_OK)
        fail(c->db, QStringLiteral("No se puede cifrar el catálogo"));
    if (sqlite3_create_collation_v2(c->db, "general", SQLITE_UTF8, nullptr, generalCollation,
                                    nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(c->db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   likeFunction, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(c->db, QStringLiteral("No se puede preparar el catálogo"));

    // Exclusive: the file is this editor's alone while open. The sort of a whole table for a save
    // stays in memory instead of spilling to encrypted temporary files. The catalogue is a
    // scratch copy rebuilt at every opening and never read after its editor has gone, so
    // waiting for the disk at each commit would buy nothing: the REF file is what lasts.
    exec(c->db, "PRAGMA locking_mode = EXCLUSIVE; PRAGMA temp_store = MEMORY;"
                "PRAGMA cache_size = -65536; PRAGMA synchronous = OFF;"
                "PRAGMA journal_mode = MEMORY");
    const QString columns = columnDefinitions();
    // Objects are addressed by name everywhere (look-up before every insert, the detail
    // panel, deletes, the import's copy): the name index keeps those from reading the table.
    const QByteArray schema = QStringLiteral("BEGIN;"
                                             "CREATE TABLE abrir (%1);"
                                             "CREATE TABLE preimp (%1);"
                                             "CREATE INDEX indiceclasename ON abrir(clase);"
                                             "CREATE INDEX indiceclasename_preimp ON preimp(clase);"
                                             "CREATE INDEX indicearchivo ON abrir(archivo);"
                                             "CREATE INDEX indicearchivo_preimp ON preimp(archivo);"
                                             "COMMIT;")
                                  .arg(columns)
                                  .toUtf8();
    exec(c->db, schema.constData());
    return Catalogue(std::move(c));
}

bool Catalogue::discard(const QString& path) {
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) return false;
    return !QFile::exists(path) || QFile::remove(path);
}

Catalogue::Connection& Catalogue::connection() {
    if (!c_ || !c_->db) throw CatalogueError(QStringLiteral("El catálogo no está abierto"));
    return *c_;
}

const QString& Catalogue::path() const {
    static const QString none;
    return c_ ? c_->path : none;
}

bool Catalogue::isOpen() const {
    return c_ && c_->db;
}

void Catalogue::close(bool removeFile) {
    if (!c_) return;
    const QString path = c_->path;
    c_->closeDatabase();
    if (removeFile) {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-journal"));
    }
    c_.reset(); // releases the lock last
}

// --- Transactions ----------------------------------------------------------------------------

// Savepoints nest under one name: each RELEASE or ROLLBACK TO acts on the latest one, which
// is the innermost guard's. Fixed texts let the statements be prepared once.
Catalogue::Transaction::Transaction(Catalogue& catalogue) : c_(catalogue.c_) {
    Connection& c = catalogue.connection();
    level_ = c.depth;
    Statement(c, level_ == 0 ? "BEGIN" : "SAVEPOINT step").run();
    ++c.depth;
    open_ = true;
}

Catalogue::Transaction::Transaction(Transaction&& o) noexcept
    : c_(std::move(o.c_)), level_(o.level_), open_(o.open_) {
    o.open_ = false;
}

Catalogue::Transaction::~Transaction() {
    if (open_) rollback();
}

void Catalogue::Transaction::commit() {
    const std::shared_ptr<Connection> c = c_.lock();
    if (!open_ || !c || !c->db) throw CatalogueError(QStringLiteral("El catálogo no está abierto"));
    // A commit that fails leaves the transaction open: the destructor then undoes it.
    Statement(*c, level_ == 0 ? "COMMIT" : "RELEASE step").run();
    open_ = false;
    --c->depth;
}

void Catalogue::Transaction::rollback() noexcept {
    open_ = false;
    const std::shared_ptr<Connection> c = c_.lock();
    if (!c || !c->db) return; // closing the database has undone it already
    --c->depth;
    sqlite3_exec(c->db, level_ == 0 ? "ROLLBACK" : "ROLLBACK TO step; RELEASE step", nullptr,
                 nullptr, nullptr);
}

// --- Bulk insert -----------------------------------------------------------------------------

Catalogue::BulkInsert Catalogue::bulkInsert(Table table) {
    return BulkInsert(*this, table);
}

Catalogue::BulkInsert::BulkInsert(Catalogue& owner, Table table)
    : c_(owner.c_), transaction_(owner), table_(table) {
    sqlite3* db = owner.connection().db;
    if (sqlite3_prepare_v2(db, insertSql(table), -1, &insert_, nullptr) != SQLITE_OK)
        fail(db, QString::fromUtf8(insertSql(table)));
}

Catalogue::BulkInsert::BulkInsert(BulkInsert&& o) noexcept
    : c_(std::move(o.c_)), transaction_(std::move(o.transaction_)), table_(o.table_),
      insert_(o.insert_), lastError_(std::move(o.lastError_)), utf8_(std::move(o.utf8_)) {
    o.insert_ = nullptr;
}

Catalogue::BulkInsert::~BulkInsert() {
    sqlite3_finalize(insert_); // before the transaction rolls back, unless committed
}

void Catalogue::BulkInsert::clearTable() {
    const std::shared_ptr<Connection> c = c_.lock();
    if (!c || !c->db) throw CatalogueError(QStringLiteral("El catálogo no está abierto"));
    exec(c->db, table_ == Table::abrir ? "DELETE FROM abrir" : "DELETE FROM preimp");
}

bool Catalogue::BulkInsert::insert(const ObjectView& record) {
    const std::shared_ptr<Connection> c = c_.lock();
    if (!c || !c->db || !insert_) {
        lastError_ = QStringLiteral("El catálogo no está abierto");
        return false;
    }
    if (const auto problem = widthProblem(record)) {
        lastError_ = *problem;
        return false;
    }
    bindRecord(insert_, record, utf8_);
    const int rc = sqlite3_step(insert_);
    sqlite3_reset(insert_);
    if (rc == SQLITE_DONE) return true;
    lastError_ = errorText(c->db);
    return false;
}

void Catalogue::BulkInsert::commit() {
    sqlite3_finalize(insert_);
    insert_ = nullptr;
    transaction_.commit();
}

// --- Single statements ---------------------------------------------------------------------

void Catalogue::clear(Table table) {
    exec(connection().db, table == Table::abrir ? "DELETE FROM abrir" : "DELETE FROM preimp");
}

void Catalogue::insert(const ObjectRecord& record) {
    checkWidths(record);
    Statement s(connection(), insertSql(Table::abrir));
    for (int c = 0; c < ObjectRecord::columnCount; ++c)
        s.bind(c + 1, record[c]);
    s.run();
}

void Catalogue::forEachObject(const std::function<void(const Utf8Row&)>& visit) {
    Statement s(connection(), "SELECT * FROM abrir ORDER BY archivo ASC, rowid");
    Utf8Row row;
    while (s.step()) {
        for (int c = 0; c < ObjectRecord::columnCount; ++c)
            row[size_t(c)] = s.utf8(c);
        visit(row);
    }
}

std::vector<ObjectRecord> Catalogue::allObjects() {
    Statement s(connection(), "SELECT * FROM abrir ORDER BY archivo ASC, rowid");
    std::vector<ObjectRecord> rows;
    while (s.step())
        rows.push_back(s.record());
    return rows;
}

QStringList Catalogue::fileNames(Table table) {
    Statement s(connection(), table == Table::abrir
                                  ? "SELECT archivo FROM abrir ORDER BY archivo ASC, rowid"
                                  : "SELECT archivo FROM preimp ORDER BY archivo ASC, rowid");
    return s.column();
}

QStringList Catalogue::classes() {
    return Statement(connection(), "SELECT DISTINCT clase FROM abrir ORDER BY clase ASC").column();
}

std::vector<ObjectRecord> Catalogue::objectsNamed(const QString& archivo, Table table) {
    Statement s(connection(),
                table == Table::abrir
                    ? "SELECT * FROM abrir WHERE archivo = ? ORDER BY archivo ASC, rowid"
                    : "SELECT * FROM preimp WHERE archivo = ? ORDER BY archivo ASC, rowid");
    s.bind(1, archivo);
    std::vector<ObjectRecord> rows;
    while (s.step())
        rows.push_back(s.record());
    return rows;
}

bool Catalogue::exists(const QString& archivo) {
    Statement s(connection(), "SELECT archivo FROM abrir WHERE archivo = ?");
    s.bind(1, archivo);
    return s.step();
}

void Catalogue::update(const QString& archivo, const ObjectRecord& v) {
    checkWidths(v);
    Statement s(connection(),
                "UPDATE abrir SET tipo=?, clase=?, descripcion=?, sombra=?, alineacion=?, "
                "animacion=?, ocolisionable=?, nodirlight=?, storematrix=?, tunnelentrance=?, "
                "surtidor=? WHERE archivo = ?");
    s.bind(1, v.tipo).bind(2, v.clase).bind(3, v.descripcion).bind(4, v.sombra);
    s.bind(5, v.alineacion).bind(6, v.animacion).bind(7, v.ocolisionable).bind(8, v.nodirlight);
    s.bind(9, v.storematrix).bind(10, v.tunnelentrance).bind(11, v.surtidor).bind(12, archivo);
    s.run();
}

void Catalogue::remove(const QString& archivo) {
    Statement s(connection(), "DELETE FROM abrir WHERE archivo = ?");
    s.bind(1, archivo).run();
}

void Catalogue::replace(const ObjectRecord& record) {
    Transaction transaction(*this);
    remove(record.archivo);
    insert(record);
    transaction.commit();
}

void Catalogue::copyImported(const QString& archivo) {
    Statement s(connection(), "INSERT INTO abrir SELECT * FROM preimp WHERE archivo = ? "
                              "ORDER BY archivo ASC, rowid");
    s.bind(1, archivo).run();
}

QStringList Catalogue::fileNamesOfClass(const QString& clase) {
    Statement s(connection(),
                "SELECT archivo FROM abrir WHERE clase = ? ORDER BY archivo ASC, rowid");
    return s.bind(1, clase).column();
}

QStringList Catalogue::fileNamesLike(const QString& pattern) {
    Statement s(connection(),
                "SELECT archivo FROM abrir WHERE archivo LIKE ? ORDER BY archivo ASC, rowid");
    return s.bind(1, pattern).column();
}

// --- Test access -------------------------------------------------------------------------------

void CatalogueTesting::execute(Catalogue& catalogue, const char* sql) {
    exec(catalogue.connection().db, sql);
}

} // namespace kestrin
