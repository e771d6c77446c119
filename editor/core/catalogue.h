#pragma once

// The catalogue: the encrypted database file that holds the objects of the open REF file
// (table `abrir`) and of a REF file read for import (table `preimp`). Every statement the
// editor runs on it is a member of Catalogue; no SQL text lives anywhere else.

#include "core/record.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kestrin {

enum class Table { abrir, preimp };
QString tableName(Table table);
std::optional<Table> tableFromName(QStringView name);

class CatalogueError : public std::runtime_error {
public:
    explicit CatalogueError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// Another running editor holds the catalogue file.
class CatalogueBusy : public CatalogueError {
public:
    using CatalogueError::CatalogueError;
};

class Catalogue {
public:
    struct Connection; // the open database (opaque), shared with the guards below

    // Deletes the catalogue at `path` if there is one, creates it anew (both tables and their
    // indexes) and keeps it open for this process alone. Throws CatalogueBusy when another
    // running editor holds it, CatalogueError for anything else.
    static Catalogue rebuild(const QString& path);

    // Deletes the catalogue file at `path` unless another running editor holds it. False when
    // it is held or cannot be deleted; true when it is gone (or was never there).
    static bool discard(const QString& path);

    Catalogue(Catalogue&&) noexcept;
    Catalogue& operator=(Catalogue&&) noexcept;
    ~Catalogue();

    const QString& path() const;

    // Closes the connection and releases the lock; with `removeFile` the file goes too.
    void close(bool removeFile = false);
    bool isOpen() const;

    // Every change of more than one statement runs inside one of these: what it holds is kept
    // only when commit() is called; leaving its scope otherwise (an exception, an early
    // return) undoes it. Guards nest: an inner one is a savepoint of the outer, so one step of
    // a long change can fail and be undone while the rest goes on. It holds the catalogue's
    // connection weakly: moving the catalogue is harmless, closing it ends the transaction.
    class Transaction {
    public:
        explicit Transaction(Catalogue& catalogue);
        Transaction(Transaction&&) noexcept;
        Transaction& operator=(Transaction&&) = delete;
        ~Transaction();
        void commit();

    private:
        void rollback() noexcept;
        std::weak_ptr<Connection> c_;
        int level_ = 0; // 0: the outermost transaction; above: a savepoint inside it
        bool open_ = false;
    };

    // Adds rows to one table inside a single transaction through one prepared statement.
    // Nothing is kept unless commit() is called.
    class BulkInsert {
    public:
        BulkInsert(BulkInsert&&) noexcept;
        ~BulkInsert();
        // Empties the table inside the same transaction.
        void clearTable();
        // False, with the reason in lastError(), when the row cannot be stored (for example a
        // value wider than its column); the transaction goes on.
        bool insert(const ObjectView& record);
        const QString& lastError() const { return lastError_; }
        void commit();

    private:
        friend class Catalogue;
        BulkInsert(Catalogue& owner, Table table);
        std::weak_ptr<Connection> c_;
        Transaction transaction_;
        Table table_;
        sqlite3_stmt* insert_ = nullptr;
        QString lastError_;
        std::string utf8_; // the row's values, encoded once into one reused buffer
    };
    BulkInsert bulkInsert(Table table);

    // One statement per member; each runs as one transaction and throws CatalogueError on
    // failure, leaving the catalogue as it was.
    void clear(Table table);                 // delete * from <table>
    void insert(const ObjectRecord& record); // insert into abrir
    std::vector<ObjectRecord> allObjects();  // all of abrir, by name
    // The same rows, handed one at a time as UTF-8 columns that live for the call only:
    // for callers that stream a large table out.
    using Utf8Row = std::array<std::string_view, ObjectRecord::columnCount>;
    void forEachObject(const std::function<void(const Utf8Row&)>& visit);
    QStringList fileNames(Table table = Table::abrir);             // names, ascending
    QStringList classes();                                         // distinct classes
    std::vector<ObjectRecord> objectsNamed(const QString& archivo, // rows with this name
                                           Table table = Table::abrir);
    bool exists(const QString& archivo);
    void update(const QString& archivo, const ObjectRecord& values); // all columns but archivo
    void remove(const QString& archivo);
    // remove(record.archivo) and insert(record) as one transaction: when the insert fails, the
    // old rows stay.
    void replace(const ObjectRecord& record);
    // Copies every row of `preimp` with this name into `abrir`, in their order.
    void copyImported(const QString& archivo);
    QStringList fileNamesOfClass(const QString& clase);
    QStringList fileNamesLike(const QString& pattern);

private:
    friend struct CatalogueTesting;
    explicit Catalogue(std::shared_ptr<Connection> connection);
    Connection& connection();
    std::shared_ptr<Connection> c_;
};

} // namespace kestrin
