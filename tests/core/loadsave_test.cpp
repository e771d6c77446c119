/*
 * Tests the loading and saving of REF object catalogues against a real file system. They cover
 * header detection, line and block rules, text decoding, error reporting and progress, and exact
 * output bytes. They also check that a failed write leaves the destination untouched and that
 * symlinks and file modes survive a save. Each test gets a fresh catalogue and temporary folder
 * from the fixture. A load is chosen by a path suffix ("||abrir" for the main table, "||preimp"
 * for the import table), and a save writes the main table.
 */
#include "core/funciones.h"
#include "core/refformat.h"
#include "testutil.h"

#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace kestrin;
using kestrin::test::CatalogueFixture;
using kestrin::test::RecordingProgress;
using kestrin::test::utf16File;

namespace {

const QString sample = QStringLiteral("\xEF\xBB\xBFpreamble line\r\n"
                                      "SIMISA@@@@@@@@@@JINX0r1t______\r\n"
                                      "\r\n"
                                      "Skip ( **a comment** )\r\n"
                                      "Static (\r\n"
                                      "\tFileName ( b.s )\r\n"
                                      "\tClass ( \"Casas\" )\r\n"
                                      "\tDescription ( \"O'Neil's (big) house\" )\r\n"
                                      "\tShadow ( Dynamic )\r\n"
                                      "\tCollideObject( )\r\n"
                                      ")\r\n"
                                      "\r\n\r\n"
                                      "PickUp (\r\n"
                                      "\tFileName ( a.s )\r\n"
                                      "\tSkip ( inside a block )\r\n"
                                      "\tPickupType ( _FUEL_WATER_ )\r\n"
                                      "\t)\r\n" // a TAB before ")" does not close the block
                                      "\tAnim( )\r\n"
                                      "  )  \r\n"
                                      "Static (\r\n"
                                      "\tFileName ( dropped.s )\r\n"); // never closed

// Row expected from the first Static block; a bare CollideObject( ) line sets its flag to "1".
ObjectRecord expectedB() {
    ObjectRecord r;
    r.tipo = "Static";
    r.archivo = "b.s";
    r.clase = "Casas";
    r.descripcion = "O'Neil's (big) house";
    r.sombra = "Dynamic";
    r.ocolisionable = "1";
    return r;
}

// Row expected from the PickUp block: the type is stored as "Pickup", and Anim( ) gives "1".
ObjectRecord expectedA() {
    ObjectRecord r;
    r.tipo = "Pickup";
    r.archivo = "a.s";
    r.animacion = "1";
    r.surtidor = "_FUEL_WATER_";
    return r;
}

} // namespace

using LoadTest = CatalogueFixture;

// The rows come back as A then B, although B comes first in the file, so the comparison relies on
// allObjects ordering rows by file name.
TEST_F(LoadTest, ReadsBlocksByTheLineRulesAndDrivesProgress) {
    const QString path = writeFile("a.ref", utf16File(sample));
    RecordingProgress progress;
    const LoadResult r = cargarref(*catalogue, path + "||abrir", &progress);
    EXPECT_TRUE(r.headerFound);
    EXPECT_TRUE(r.fileRead);
    EXPECT_TRUE(r.skipped.empty());
    EXPECT_EQ(catalogue->allObjects(), (std::vector<ObjectRecord>{expectedA(), expectedB()}));
    // Every line is counted, including the preamble, blank lines and the unclosed tail, so all
    // three progress figures are 22.
    EXPECT_EQ(r.lineCount, 22);
    EXPECT_EQ(progress.maximum, 22);
    EXPECT_EQ(progress.current, 22);
    EXPECT_EQ(progress.status, QString::fromUtf8("22 líneas"));

    // Reading again replaces the rows instead of adding to them.
    cargarref(*catalogue, path + "||abrir", &progress);
    // Two rows and not four: a second load into the same table drops the rows of the first.
    EXPECT_EQ(catalogue->allObjects().size(), 2u);
}

// B is inserted into the main table before the import, so the test can show that importing adds to
// the import table only and sends no progress calls or status text.
TEST_F(LoadTest, ImportTableLeavesTheMainTableAndTheBarsAlone) {
    catalogue->insert(expectedB());
    const QString path = writeFile("a.ref", utf16File(sample));
    RecordingProgress progress;
    cargarref(*catalogue, path + "||preimp", &progress);
    EXPECT_EQ(progress.calls, 0);
    EXPECT_TRUE(progress.status.isEmpty());
    EXPECT_EQ(catalogue->fileNames(Table::preimp), (QStringList{"a.s", "b.s"}));
    EXPECT_EQ(catalogue->fileNames(Table::abrir), QStringList{"b.s"});
}

// The file has no UTF-16 mark, so it is read as Windows-1252: byte E9 becomes é and byte 80
// becomes the euro sign.
TEST_F(LoadTest, EightBitFilesAreWindows1252) {
    const QByteArray bytes = "SIMISA@@@@@@@@@@JINX0r1t______\r\n"
                             "Static (\r\n\tFileName ( caf\xE9\x80.s )\r\n)\r\n";
    cargarref(*catalogue, writeFile("a.ref", bytes) + "||abrir");
    EXPECT_EQ(catalogue->fileNames(), QStringList{QString::fromUtf16(u"caf\u00E9\u20AC.s")});
}

// The header match is exact: a lowercase copy and a copy one @ short both fail. The row inserted
// beforehand is gone afterwards, so the table is emptied even when no block is read.
TEST_F(LoadTest, WithoutTheHeaderLineNothingIsRead) {
    catalogue->insert(expectedB());
    for (const char* header : {"simisa@@@@@@@@@@jinx0r1t______", "SIMISA@@@@@@@@@JINX0r1t______"}) {
        const QString text =
            QString::fromUtf8(header) + "\r\nStatic (\r\n\tFileName ( x.s )\r\n)\r\n";
        const LoadResult r = cargarref(*catalogue, writeFile("h.ref", utf16File(text)) + "||abrir");
        EXPECT_FALSE(r.headerFound) << header;
        EXPECT_TRUE(catalogue->fileNames().isEmpty()) << header;
    }
    // A file that does not exist reports fileRead false and a non-empty error, rather than an
    // empty catalogue alone.
    const LoadResult missing = cargarref(*catalogue, dir.filePath("nothing.ref") + "||abrir");
    EXPECT_FALSE(missing.fileRead);
    EXPECT_FALSE(missing.error.isEmpty());
}

TEST_F(LoadTest, BlocksThatCannotBeStoredArePassedOverAndReported) {
    // A first line of 208 characters, long enough that the report has to cut it.
    const QString longType = QStringLiteral("Static (") + QString(200, u'x');
    const QString text =
        QStringLiteral("SIMISA@@@@@@@@@@JINX0r1t______\r\n"
                       "Static (\r\n\tFileName ( wide.s )\r\n\tClass ( %1 )\r\n)\r\n"
                       "%2\r\n\tFileName no-parenthesis.s\r\n)\r\n"
                       "Static (\r\n\tFileName ( ok.s )\r\n)\r\n")
            .arg(QString(256, u'c'), longType);
    const LoadResult r = cargarref(*catalogue, writeFile("s.ref", utf16File(text)) + "||abrir");
    EXPECT_EQ(catalogue->fileNames(), QStringList{"ok.s"});
    ASSERT_EQ(r.skipped.size(), 2u);
    EXPECT_EQ(r.skipped[0].line, 2);
    EXPECT_EQ(r.skipped[0].firstLine, "Static (");
    EXPECT_EQ(r.skipped[1].line, 6);
    // A long first line is cut to a readable length.
    EXPECT_EQ(r.skipped[1].firstLine, longType.left(100) + QChar(0x2026));
    EXPECT_EQ(r.stored, 1);
}

// ")Static (" closes the a.s block and opens the b.s block on the same line. The lone ")" lines
// that follow close nothing open and add no row.
TEST_F(LoadTest, AClosingParenthesisThatGoesOnStartsTheNextBlock) {
    const QString text = QStringLiteral("SIMISA@@@@@@@@@@JINX0r1t______\r\n"
                                        "Static (\r\n\tFileName ( a.s )\r\n\tClass ( A )\r\n"
                                        ")Static (\r\n\tFileName ( b.s )\r\n)\r\n"
                                        ")\r\n\r\n  )\r\n" // closing nothing: no row
                                        "Static (\r\n\tFileName ( c.s )\r\n)\r\n");
    const LoadResult r = cargarref(*catalogue, writeFile("c.ref", utf16File(text)) + "||abrir");
    EXPECT_TRUE(r.skipped.empty());
    const auto rows = catalogue->allObjects();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].archivo, "a.s");
    EXPECT_EQ(rows[0].clase, "A");
    EXPECT_EQ(rows[1].archivo, "b.s");
    EXPECT_EQ(rows[1].clase, ""); // the first block's fields do not leak into the second
    EXPECT_EQ(rows[2].archivo, "c.s");
}

using SaveTest = CatalogueFixture;

// Rows are written sorted by file name, each block ends with a blank line, and the header is
// followed by one blank line. A Pickup row writes Anim( ) before PickupType.
TEST_F(SaveTest, WritesTheExactBytesSortedByName) {
    catalogue->insert(expectedB());
    catalogue->insert(expectedA());
    RecordingProgress progress;
    const QString out = dir.filePath("out.ref");
    const SaveResult r = guardarref(*catalogue, out, &progress);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The maximum is the row count (2); the test expects the current value to read 0 once the save
    // returns.
    EXPECT_EQ(progress.maximum, 2);
    EXPECT_EQ(progress.current, 0);
    EXPECT_EQ(readFile(out), utf16File("SIMISA@@@@@@@@@@JINX0r1t______\r\n\r\n"
                                       "Pickup (\r\n\tFileName ( a.s )\r\n\tAnim( )\r\n"
                                       "\tPickupType ( _FUEL_WATER_ )\r\n)\r\n\r\n"
                                       "Static (\r\n\tFileName ( b.s )\r\n\tClass ( \"Casas\" )\r\n"
                                       "\tDescription ( \"O'Neil's (big) house\" )\r\n"
                                       "\tShadow ( Dynamic )\r\n\tCollideObject( )\r\n)\r\n\r\n"));
    // Nothing is left beside the destination (the catalogue's own files aside).
    QStringList files = QDir(dir.path()).entryList(QDir::Files);
    // Files whose names start with "kestrin.dre" belong to the catalogue fixture, so they are left
    // out before checking that no temporary file remains.
    files.removeIf([](const QString& f) { return f.startsWith("kestrin.dre"); });
    EXPECT_EQ(files, QStringList{"out.ref"});
}

TEST_F(SaveTest, EmptyTableAndLineEndsInsideValues) {
    const QString out = dir.filePath("out.ref");
    // A 5000-byte file already sits at the destination; the result must hold only the header, so
    // the old content must not survive past the new end.
    writeFile("out.ref", QByteArray(5000, 'x')); // a longer old file leaves no tail
    ASSERT_TRUE(guardarref(*catalogue, out).ok);
    EXPECT_EQ(readFile(out), utf16File("SIMISA@@@@@@@@@@JINX0r1t______\r\n\r\n"));

    // Every line ends with CR LF, even one that a value breaks with a lone CR.
    EXPECT_EQ(convertirref(u"first\r\nx\ry\nz"),
              utf16File("SIMISA@@@@@@@@@@JINX0r1t______\r\nx\r\ny\nz\r\n"));
}

TEST_F(SaveTest, AFailedWriteLeavesTheDestinationAsItWas) {
    catalogue->insert(expectedA());
    const QString out = writeFile("locked.ref", "old");
    QFile::setPermissions(out, QFileDevice::ReadOwner);
    const SaveResult r = guardarref(*catalogue, out);
    // A user such as root can write the read-only file anyway; then the failure this test needs
    // cannot happen, so it is skipped.
    if (QFileInfo(out).isWritable()) GTEST_SKIP() << "running as a user who can write anywhere";
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(readFile(out), "old");
    EXPECT_EQ(QDir(dir.path()).entryList({"locked*"}, QDir::Files), QStringList{"locked.ref"});

    const SaveResult noFolder = guardarref(*catalogue, dir.filePath("missing/x.ref"));
    EXPECT_FALSE(noFolder.ok);
    EXPECT_EQ(catalogue->fileNames(), QStringList{"a.s"});
}

// Checks that the error text is the system's own message for EFBIG rather than a generic one, and
// that no "small*" temporary file is left behind.
TEST_F(SaveTest, AFailedWriteKeepsTheSystemsReason) {
    catalogue->insert(expectedA());
    const QString out = writeFile("small.ref", "old");
    // Files may not grow beyond 64 bytes for a moment: the write fails as on a full disk.
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // 64 bytes is less than the header and one block in UTF-16, so the save cannot complete.
    small.rlim_cur = 64;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The old limit is restored straight after the save and before any assertion, so later file
    // writes in the test run are not cut off.
    const SaveResult r = guardarref(*catalogue, out);
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_EQ(readFile(out), "old");
    EXPECT_EQ(QDir(dir.path()).entryList({"small*"}, QDir::Files), QStringList{"small.ref"});
}

// A save through a symlink must write the file it points to and leave the link in place. It must
// also keep the target's owner-read, owner-write and group-read mode.
TEST_F(SaveTest, ReplacingKeepsTheLinkAndTheMode) {
    catalogue->insert(expectedA());
    const QString target = writeFile("target.ref", "old");
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ReadGroup);
    const QString link = dir.filePath("link.ref");
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(guardarref(*catalogue, link).ok);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(link), readFile(target));
    EXPECT_NE(readFile(target), "old");
    // The User bits describe what the running process may do, not the stored mode, so they are
    // masked out before comparing.
    const auto ownerGroupOther =
        QFile::permissions(target) &
        ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    EXPECT_EQ(ownerGroupOther,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
}

// Opening a FIFO for reading blocks until a writer appears; the load must refuse it with an error
// instead of hanging the test.
TEST_F(LoadTest, ANamedPipeIsRefusedWithoutWaiting) {
    const QString pipe = dir.filePath("pipe.ref");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const LoadResult r = cargarref(*catalogue, pipe + "||abrir");
    EXPECT_FALSE(r.fileRead);
    EXPECT_FALSE(r.error.isEmpty());
}

// Load, save and reload must give the same rows, and a second save must give byte-identical
// output, so the format is stable after one pass.
TEST_F(SaveTest, RoundTripKeepsTheRows) {
    const QString in = writeFile("in.ref", utf16File(sample));
    cargarref(*catalogue, in + "||abrir");
    const auto first = catalogue->allObjects();
    const QString out = dir.filePath("out.ref");
    ASSERT_TRUE(guardarref(*catalogue, out).ok);
    cargarref(*catalogue, out + "||abrir");
    EXPECT_EQ(catalogue->allObjects(), first);
    const QString again = dir.filePath("again.ref");
    ASSERT_TRUE(guardarref(*catalogue, again).ok);
    EXPECT_EQ(readFile(again), readFile(out));
}

// Skipped when the real route data is absent. Otherwise it needs exactly 5069 rows and an empty
// skipped list.
TEST_F(SaveTest, RealRouteFile) {
    const QString path = test::realData("ref/DK24.ref");
    if (!QFile::exists(path)) GTEST_SKIP() << "no real data";
    const LoadResult r = cargarref(*catalogue, path + "||abrir");
    EXPECT_TRUE(r.headerFound);
    EXPECT_TRUE(r.skipped.empty());
    const auto rows = catalogue->allObjects();
    ASSERT_EQ(rows.size(), 5069u);
    // Its block ends on a line ")Static (" that starts the next one.
    EXPECT_EQ(catalogue->objectsNamed("DK_MARK2.s").size(), 1u);
    EXPECT_EQ(catalogue->objectsNamed("DK_MARK4.s").size(), 1u);
    // The rows are ordered by file name, so rows without a FileName line come first: three here.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(rows[size_t(i)].archivo.isEmpty()) << i;
    EXPECT_FALSE(rows[3].archivo.isEmpty());

    const QString out = dir.filePath("dk24.ref");
    ASSERT_TRUE(guardarref(*catalogue, out).ok);
    cargarref(*catalogue, out + "||abrir");
    EXPECT_EQ(catalogue->allObjects(), rows);
}
