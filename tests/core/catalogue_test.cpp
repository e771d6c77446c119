/*
 * Checks the Catalogue that CatalogueFixture opens as `catalogue`. Rows written through insert,
 * update, replace, bulkInsert, copyImported and transactions are read back through the name
 * queries and compared with what went in. The tests cover column widths, names compared without
 * letter case, the catalogue's wildcard matching, the separate abrir and preimp tables, rollback
 * of anything not committed, the bytes left on disk after close, and the refusal of a second
 * holder of the same file.
 */
#include "testutil.h"

#include <string>

using namespace kestrin;
using kestrin::test::CatalogueFixture;

namespace {

// The smallest record the tests need: type "Static", the given file name and class, and every
// other field as ObjectRecord leaves it. Tests set further fields on the copy they get back.
ObjectRecord object(const QString& archivo, const QString& clase = QString()) {
    ObjectRecord r;
    r.tipo = QStringLiteral("Static");
    r.archivo = archivo;
    r.clase = clase;
    return r;
}

} // namespace

using CatalogueTest = CatalogueFixture;

// Quotes, a semicolon, an accented letter, a character beyond the basic plane, a backslash and the
// signs %, _ and * must all come back unchanged. The row is found by its file name in upper case
// and must equal the inserted record field for field.
TEST_F(CatalogueTest, StoresAndReadsBackAnyText) {
    ObjectRecord r = object(QStringLiteral("o'brien.s"), QStringLiteral("it's; DROP TABLE abrir"));
    r.descripcion = QString::fromUtf16(u"Caf\u00E9 \"x\" \U0001F682 \\ %_*");
    // A null string goes in; what comes back is checked only for being empty.
    r.surtidor = QString();
    catalogue->insert(r);
    const auto rows = catalogue->objectsNamed(QStringLiteral("O'BRIEN.S"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], r);
    EXPECT_TRUE(rows[0].surtidor.isEmpty());
}

// Each case puts one value into one column by index and expects the same verdict from three paths.
// bulkInsert's insert returns the verdict and gives a reason in lastError on refusal; insert and
// update throw CatalogueError on refusal. From the cases: column 2 takes 255 characters and
// refuses 256, column 11 takes the 13 of "_FUEL_DIESEL_" but not 14, column 7 refuses two
// characters, and column 3 takes 10000.
TEST_F(CatalogueTest, WidthsAreEnforced) {
    struct Case {
        int column;
        QString value;
        bool fits;
    };
    // Worked numbers for the NUL and plane cases: 10 + 1 + 291 = 302 characters, over 255;
    // "_FUEL_", NUL and "_DIESEL_" make 15, over 13; a NUL before "1" makes two characters for
    // column 7. The last value is 510 UTF-16 units but only 255 characters.
    const Case cases[] = {
        {2, QString(255, u'c'), true},
        {2, QString(256, u'c'), false},
        {11, QStringLiteral("_FUEL_DIESEL_"), true},
        {11, QString(14, u'x'), false},
        {6, QStringLiteral("1"), true},
        {7, QStringLiteral("10"), false},
        {3, QString(10000, u'd'), true},
        // A NUL must not hide the rest of the value from the width check.
        {2, QString(10, u'c') + QChar(0) + QString(291, u'c'), false},
        {11, QStringLiteral("_FUEL_") + QChar(0) + QStringLiteral("_DIESEL_"), false},
        {7, QString(QChar(0)) + QStringLiteral("1"), false},
        // Characters, not UTF-16 units: 255 characters beyond the basic plane fit.
        {2, QString::fromUcs4(std::u32string(255, U'\U0001F682').data(), 255), true},
    };
    for (const Case& c : cases) {
        ObjectRecord r = object(QStringLiteral("w.s"));
        // ObjectRecord's index operator reaches a field by column number, so one loop can test any
        // column.
        r[c.column] = c.value;
        {
            // The inner block ends the uncommitted bulk insert before the single-row calls run on
            // the same catalogue; the rollback test shows such an insert is undone.
            auto insert = catalogue->bulkInsert(Table::abrir);
            EXPECT_EQ(insert.insert(r), c.fits) << c.column << " " << c.value.size();
            if (!c.fits) {
                EXPECT_FALSE(insert.lastError().isEmpty());
            }
        }
        if (c.fits) {
            EXPECT_NO_THROW(catalogue->insert(r));
        } else {
            EXPECT_THROW(catalogue->insert(r), CatalogueError);
            EXPECT_THROW(catalogue->update(QStringLiteral("w.s"), r), CatalogueError);
        }
    }
}

// Five names are inserted, three of them "a.s" in different letter case, each with its upper-cased
// name as class. fileNames sorts without letter case and keeps equal names in insertion order,
// giving A.s, a.S, a.s. classes lists the three rows' "A.S" only once.
TEST_F(CatalogueTest, NamesCompareWithoutCaseAndKeepInsertionOrder) {
    for (const char* name : {"b.s", "A.s", "a.S", "C.s", "a.s"})
        catalogue->insert(object(QString::fromUtf8(name), QString::fromUtf8(name).toUpper()));
    EXPECT_EQ(catalogue->fileNames(), (QStringList{"A.s", "a.S", "a.s", "b.s", "C.s"}));
    EXPECT_EQ(catalogue->classes(), (QStringList{"A.S", "B.S", "C.S"}));
    // The class lookup matches "A.S" even though it is asked with "a.s".
    EXPECT_EQ(catalogue->fileNamesOfClass(QStringLiteral("a.s")),
              (QStringList{"A.s", "a.S", "a.s"}));
    EXPECT_TRUE(catalogue->exists(QStringLiteral("C.S")));

    ObjectRecord changed = object(QStringLiteral("ignored"), QStringLiteral("Nueva"));
    changed.animacion = QStringLiteral("1");
    // Updating by "A.S" reaches all three rows whatever their letter case. The new class and
    // animacion land on each row, while the record's file name is not applied.
    catalogue->update(QStringLiteral("A.S"), changed);
    const auto rows = catalogue->objectsNamed(QStringLiteral("a.s"));
    ASSERT_EQ(rows.size(), 3u);
    for (const ObjectRecord& r : rows) {
        EXPECT_EQ(r.clase, "Nueva");
        EXPECT_EQ(r.animacion, "1");
        EXPECT_NE(r.archivo, "ignored"); // the name itself never changes
    }
    // Removing by "A.s" likewise drops all three rows.
    catalogue->remove(QStringLiteral("A.s"));
    EXPECT_EQ(catalogue->fileNames(), (QStringList{"b.s", "C.s"}));
}

// `#` stands for one digit, so casa10.s fails where casa1.s and CASA2.s match. `%` is an ordinary
// character, so "cas%.s" finds only itself. `[!c]` excludes a first letter c in either case, so
// CASA2.s is left out along with the rest.
TEST_F(CatalogueTest, LikeUsesTheCatalogueWildcards) {
    for (const char* name : {"casa1.s", "CASA2.s", "casa10.s", "cas%.s", "tree.s"})
        catalogue->insert(object(QString::fromUtf8(name)));
    EXPECT_EQ(catalogue->fileNamesLike(QStringLiteral("casa#.s")),
              (QStringList{"casa1.s", "CASA2.s"}));
    EXPECT_EQ(catalogue->fileNamesLike(QStringLiteral("cas%.s")), QStringList{"cas%.s"});
    EXPECT_EQ(catalogue->fileNamesLike(QStringLiteral("[!c]*")), QStringList{"tree.s"});
}

// Each Table keeps its own rows. A bulk insert left without commit undoes everything done through
// it, clearTable included, so main.s is still in abrir afterwards.
TEST_F(CatalogueTest, TablesAreIndependentAndBulkInsertRollsBackUnlessCommitted) {
    catalogue->insert(object(QStringLiteral("main.s")));
    {
        auto insert = catalogue->bulkInsert(Table::preimp);
        insert.insert(object(QStringLiteral("import.s")));
        insert.commit();
    }
    {
        auto insert = catalogue->bulkInsert(Table::abrir);
        insert.clearTable();
        insert.insert(object(QStringLiteral("lost.s")));
    } // not committed
    EXPECT_EQ(catalogue->fileNames(Table::abrir), QStringList{"main.s"});
    EXPECT_EQ(catalogue->fileNames(Table::preimp), QStringList{"import.s"});
    catalogue->clear(Table::preimp);
    EXPECT_TRUE(catalogue->fileNames(Table::preimp).isEmpty());
}

// After close, the file neither starts with the SQLite header nor shows a stored name in plain
// bytes. Catalogue::rebuild on the same path then gives an empty catalogue rather than the old
// rows.
TEST_F(CatalogueTest, RebuildStartsEmptyAndTheFileIsEncrypted) {
    catalogue->insert(object(QStringLiteral("old.s")));
    const QString path = catalogue->path();
    catalogue->close();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_FALSE(bytes.startsWith("SQLite format 3"));
    EXPECT_FALSE(bytes.contains("old.s"));
    f.close();

    // emplace replaces the fixture's closed catalogue, so later calls reach the rebuilt one.
    catalogue.emplace(Catalogue::rebuild(path));
    EXPECT_TRUE(catalogue->fileNames().isEmpty());
}

// While the catalogue holds its file, rebuild on that path throws CatalogueBusy and leaves the
// rows in place. close(true) deletes the file, after which rebuild succeeds.
TEST_F(CatalogueTest, ASecondHolderIsRefusedAndTheFileSurvives) {
    catalogue->insert(object(QStringLiteral("kept.s")));
    EXPECT_THROW(Catalogue::rebuild(catalogue->path()), CatalogueBusy);
    EXPECT_EQ(catalogue->fileNames(), QStringList{"kept.s"});

    const QString path = catalogue->path();
    catalogue->close(true);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_NO_THROW(Catalogue::rebuild(path));
}

// An inner Transaction that ends without commit undoes only its own step. One that commits hands
// its step to the outer transaction, which keeps both only on its own commit. fileNames lists
// names sorted, not in insertion order.
TEST_F(CatalogueTest, TransactionsKeepOnlyWhatIsCommittedAndNest) {
    {
        Catalogue::Transaction outer(*catalogue);
        catalogue->insert(object(QStringLiteral("kept.s")));
        {
            Catalogue::Transaction inner(*catalogue);
            catalogue->insert(object(QStringLiteral("undone.s")));
        } // an inner step undone, the outer goes on
        {
            Catalogue::Transaction inner(*catalogue);
            catalogue->insert(object(QStringLiteral("also.s")));
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(catalogue->fileNames(), (QStringList{"also.s", "kept.s"}));
    {
        // Without a commit the removal is undone, and kept.s is back.
        Catalogue::Transaction lost(*catalogue);
        catalogue->remove(QStringLiteral("kept.s"));
    }
    EXPECT_EQ(catalogue->fileNames(), (QStringList{"also.s", "kept.s"}));

    // The guard follows the catalogue when it moves, and outlives a closed one harmlessly.
    auto insert = catalogue->bulkInsert(Table::abrir);
    insert.insert(object(QStringLiteral("moved.s")));
    // The bulk insert was started on the fixture's catalogue, yet its commit after the move still
    // lands in `moved`.
    Catalogue moved = std::move(*catalogue);
    insert.commit();
    EXPECT_EQ(moved.fileNames(), (QStringList{"also.s", "kept.s", "moved.s"}));
    // Locals end in reverse order: `open` ends after close(), and `insert` after `moved` itself,
    // both without failing the test.
    Catalogue::Transaction open(moved);
    moved.close();
}

// replace of "A.S" with a 256-character class throws, and the existing a.s row keeps class
// "vieja". copyImported then adds the preimp rows named a.s in any letter case after it, in their
// insertion order, so "vieja" stays first.
TEST_F(CatalogueTest, ReplaceAndImportCopyKeepTheOldRowsWhenTheInsertFails) {
    catalogue->insert(object(QStringLiteral("a.s"), QStringLiteral("vieja")));
    ObjectRecord wide = object(QStringLiteral("A.S"), QString(256, u'c'));
    EXPECT_THROW(catalogue->replace(wide), CatalogueError);
    EXPECT_EQ(catalogue->objectsNamed(QStringLiteral("a.s")).at(0).clase, u"vieja");

    {
        auto insert = catalogue->bulkInsert(Table::preimp);
        insert.insert(object(QStringLiteral("A.s"), QStringLiteral("uno")));
        insert.insert(object(QStringLiteral("b.s"), QStringLiteral("otro")));
        insert.insert(object(QStringLiteral("a.S"), QStringLiteral("dos")));
        insert.commit();
    }
    catalogue->copyImported(QStringLiteral("a.s"));
    QStringList classes;
    for (const ObjectRecord& r : catalogue->objectsNamed(QStringLiteral("a.s")))
        classes << r.clase;
    EXPECT_EQ(classes, (QStringList{"vieja", "uno", "dos"}));
}
