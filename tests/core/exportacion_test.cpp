// Export bytes (encodings, header, append) and the missing-files report (lookup, text,
// rich and plain saving).

#include "core/addresses.h"
#include "core/comparacion.h"
#include "core/exportacion.h"
#include "core/refformat.h"
#include "program_run.h"
#include "testutil.h"

#include <QStandardPaths>
#include <unistd.h>

using namespace kestrin;
using kestrin::test::CatalogueFixture;
using kestrin::test::utf16File;

namespace {

// The header line and the blank line that start every export that writes a header.
const QByteArray header = "SIMISA@@@@@@@@@@JINX0r1t______\r\n\r\n";

// surtidor defaults to a single space; tests pass other values to get PickupType lines.
ObjectRecord object(const QString& archivo, const QString& surtidor = QStringLiteral(" "),
                    const QString& descripcion = {}) {
    ObjectRecord r;
    r.tipo = QStringLiteral("Static");
    r.archivo = archivo;
    r.descripcion = descripcion;
    r.surtidor = surtidor;
    return r;
}

// Wraps a narrow literal as bytes unchanged, so each \x escape is one byte of the expected file.
QByteArray latin(const char* s) {
    return QByteArray(s);
}

// exportBytes takes the existing file's bytes (nullopt for no file), the blocks and the mode, and
// adds one line break after the blocks, so single is blocks plus a fourth CR LF. Overwrite, and
// insert into no file, start with the header; insert into an existing file appends without one.
// Text that fits Windows-1252 is written one byte per character, é, € and Ÿ as E9, 80 and 9F.
// Anything else, such as Ω, makes the whole file UTF-16, including old content when appending.
TEST(ExportBytes, HeaderEncodingAndAppend) {
    const QString blocks = QStringLiteral("Static (\r\n)\r\n\r\n");
    const QByteArray single = latin("Static (\r\n)\r\n\r\n\r\n");
    const QString wide = QStringLiteral("Static (\r\n\tDescription ( \"\u03A9\" )\r\n)\r\n\r\n");
    const QByteArray oldSingle = header + latin("Hazard (\r\n\tDescription ( \"\xE9\" )\r\n)\r\n");
    const QByteArray oldWide = utf16File(QStringLiteral("SIMISA@@@@@@@@@@JINX0r1t______\r\n"));
    struct Case {
        const char* what;
        std::optional<QByteArray> existing;
        QString blocks;
        ExportMode mode;
        QByteArray expected;
    };
    // In the UTF-16 append case, mid(2) drops the two bytes utf16File puts first, so the appended
    // part carries no second copy of them. Empty blocks still get the single line break.
    const Case cases[] = {
        {"overwrite, new file", std::nullopt, blocks, ExportMode::overwrite, header + single},
        {"overwrite replaces", oldSingle, blocks, ExportMode::overwrite, header + single},
        {"insert, new file: header as overwrite", std::nullopt, blocks, ExportMode::insert,
         header + single},
        {"insert appends without header", oldSingle, blocks, ExportMode::insert,
         oldSingle + single},
        {"insert into UTF-16 stays UTF-16", oldWide, blocks, ExportMode::insert,
         oldWide + utf16File(blocks + QStringLiteral("\r\n")).mid(2)},
        {"Windows-1252 letters stay single-byte", std::nullopt,
         QStringLiteral("\u00E9\u20AC\u0178"), ExportMode::overwrite,
         header + latin("\xE9\x80\x9F\r\n")},
        {"text beyond Windows-1252: UTF-16", std::nullopt, wide, ExportMode::overwrite,
         utf16File(QString::fromLatin1(header) + wide + QStringLiteral("\r\n"))},
        {"append beyond Windows-1252 rewrites the old content as UTF-16", oldSingle, wide,
         ExportMode::insert, utf16File(ref::decode(oldSingle) + wide + QStringLiteral("\r\n"))},
        {"nothing marked: header alone", std::nullopt, QString(), ExportMode::overwrite,
         header + latin("\r\n")},
        {"nothing marked, insert: one line break", oldSingle, QString(), ExportMode::insert,
         oldSingle + latin("\r\n")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(exportBytes(c.existing, c.blocks, c.mode), c.expected) << c.what;
    // The old é, stored as one Windows-1252 byte, must survive the rewrite into UTF-16.
    EXPECT_TRUE(ref::decode(exportBytes(oldSingle, wide, ExportMode::insert)).contains(u"\u00E9"));
}

class Export : public CatalogueFixture {};

// exportText writes the blocks of every row with each listed name, in list order, and rows sharing
// a name in insertion order. As the expectation shows, surtidor "abc" gives no PickupType line,
// while "abcd" and "_FUEL_WATER_" do, and ocolisionable "1" adds CollideObject( ). A name listed
// twice is written twice, and an unknown name adds nothing.
TEST_F(Export, RowsOfEachNameWithTheSavesBlocks) {
    catalogue->insert(object(QStringLiteral("b.s"), QStringLiteral("abc")));
    catalogue->insert(object(QStringLiteral("dup.s"), QStringLiteral("_FUEL_WATER_")));
    ObjectRecord second = object(QStringLiteral("dup.s"), QStringLiteral("abcd"));
    second.animacion = QStringLiteral("2");
    second.ocolisionable = QStringLiteral("1");
    catalogue->insert(second);

    const QString b = QStringLiteral("Static (\r\n\tFileName ( b.s )\r\n)\r\n\r\n");
    const QString dup = QStringLiteral("Static (\r\n\tFileName ( dup.s )\r\n"
                                       "\tPickupType ( _FUEL_WATER_ )\r\n)\r\n\r\n"
                                       "Static (\r\n\tFileName ( dup.s )\r\n"
                                       "\tCollideObject( )\r\n\tPickupType ( abcd )\r\n)\r\n\r\n");
    EXPECT_EQ(exportText(*catalogue, {"b.s", "dup.s"}), b + dup);
    EXPECT_EQ(exportText(*catalogue, {"DUP.S"}), dup); // names compare letter case aside
    EXPECT_EQ(exportText(*catalogue, {"dup.s", "dup.s"}), dup + dup);
    EXPECT_EQ(exportText(*catalogue, {"o'neil.s"}), QString());
}

// writeExport returns nullopt on success and a reason otherwise. The first insert creates the file
// with the header; the second appends without one.
TEST_F(Export, WritesOrRefusesWithoutTouchingTheFile) {
    const QString path = dir.filePath("out.ref");
    const QString blocks = QStringLiteral("Static (\r\n)\r\n\r\n");
    EXPECT_EQ(writeExport(path, blocks, ExportMode::insert), std::nullopt);
    EXPECT_EQ(writeExport(path, blocks, ExportMode::insert), std::nullopt);
    EXPECT_EQ(readFile(path), header + latin("Static (\r\n)\r\n\r\n\r\nStatic (\r\n)\r\n\r\n\r\n"));

    // An append writes a whole new file and renames it into place: what the old name held is
    // never changed in place, so an interrupted write cannot leave it half written.
    const QString before = dir.filePath("before.ref");
    // The hard link gives the file a second name, so the test can see whether the old bytes were
    // changed in place.
    ASSERT_EQ(::link(qPrintable(path), qPrintable(before)), 0); // a second name, same file
    const QByteArray old = readFile(path);
    EXPECT_EQ(writeExport(path, blocks, ExportMode::insert), std::nullopt);
    EXPECT_EQ(readFile(before), old);
    EXPECT_EQ(readFile(path), old + latin("Static (\r\n)\r\n\r\n\r\n"));
    QFile::remove(before);

    // A folder in the file's place, or a file in the folder's: a reason, nothing written.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ref"));
    // In both modes, a folder where the file should be, and a path that runs through a regular
    // file, each give a reason.
    for (const ExportMode mode : {ExportMode::insert, ExportMode::overwrite}) {
        EXPECT_NE(writeExport(dir.filePath("folder.ref"), blocks, mode), std::nullopt);
        EXPECT_NE(writeExport(path + "/x.ref", blocks, mode), std::nullopt);
    }
    EXPECT_TRUE(QFileInfo(dir.filePath("folder.ref")).isDir());
    // Only out.ref remains: no file named like it with a suffix, such as a partial write, was left
    // behind.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.ref*"}, QDir::Files), QStringList({"out.ref"}));
}

// --- Report ----------------------------------------------------------------------------------

TEST(Report, DateHasLeadingZeros) {
    // Day/month/year and 24-hour time, each field padded to two digits: 1 March 2004 at 9:05 gives
    // 01/03/2004 09:05.
    EXPECT_EQ(reportDate(QDateTime(QDate(2004, 3, 1), QTime(9, 5))), u"01/03/2004 09:05");
    EXPECT_EQ(reportDate(QDateTime(QDate(1999, 12, 31), QTime(23, 59))), u"31/12/1999 23:59");
}

// Names ending .s are looked for in Shapes and names ending .ace in TEXTURES, with file and folder
// names compared without letter case; solo.ace sits in Shapes and is still reported missing. The
// empty name is dropped, repeats and order are kept, and a name with a backslash is reported
// missing.
TEST(Report, LooksInShapesOrTexturesLetterCaseAside) {
    QTemporaryDir dir;
    QDir route(dir.path());
    route.mkpath("Shapes");
    route.mkpath("TEXTURES");
    for (const char* file : {"Shapes/Casa.S", "Shapes/solo.ace", "TEXTURES/Arbol.ACE"})
        QFile(route.filePath(file)).open(QIODevice::WriteOnly);
    const QString folder = dir.path() + '/';
    const QStringList names = {"",         "a.s",      "a.s",         "ARBOL.ace", "casa.s",
                               "solo.ace", "TREE.ACE", "sub\\casa.s", "arbol.ace"};
    EXPECT_EQ(missingFiles(names, folder),
              QStringList({"a.s", "a.s", "solo.ace", "TREE.ACE", "sub\\casa.s"}));
    EXPECT_EQ(missingFiles({"casa.s", "arbol.ace"}, folder), QStringList());
}

// A report has three parts: heading, findings and closing. With nothing missing, the findings part
// is green; with missing files, the parts are orange, red and blue.
TEST(Report, SectionsAndColours) {
    const QDateTime when(QDate(2004, 3, 5), QTime(9, 7));
    const QString heading = QStringLiteral(" Kestrin 1.0 - Comparación\r\n Fecha: 05/03/2004 09:07"
                                           "\r\n Archivo: ruta.ref\r\n");
    const QString closing = QStringLiteral("\r\n Visite ") + authorsSite();

    const Report found = buildReport({}, "ruta.ref", when);
    EXPECT_EQ(reportText(found),
              heading + QStringLiteral("\r\n SE HAN ENCONTRADO TODOS LOS ARCHIVOS\r\n") + closing);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[1].colour, (rtf::Colour{0, 128, 0}));

    const Report missing = buildReport({"a.s", "b.s"}, "ruta.ref", when);
    EXPECT_EQ(reportText(missing),
              heading +
                  QStringLiteral("\r\n NO SE HAN ENCONTRADO LOS SIGUIENTES ARCHIVOS:\r\n\r\n"
                                 " a.s\r\n b.s\r\n") +
                  closing);
    ASSERT_EQ(missing.size(), 3u);
    EXPECT_EQ(missing[0].colour, (rtf::Colour{255, 102, 0}));
    EXPECT_EQ(missing[1].colour, (rtf::Colour{255, 0, 0}));
    EXPECT_EQ(missing[2].colour, (rtf::Colour{0, 0, 255}));
}

// Every "{" closed by its own "}", escapes aside, and nothing after the last.
bool groupsBalance(const QByteArray& rtf) {
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        if (rtf[i] == '{') ++depth;
        if (rtf[i] == '}' && --depth < 0) return false;
        if (depth == 0 && i + 1 < rtf.size() && rtf.mid(i + 1).trimmed().size() > 0) return false;
    }
    return depth == 0;
}

// The names hold braces, a backslash and letters beyond ASCII, each of which RTF must escape.
class ReportSave : public CatalogueFixture {
protected:
    Report report =
        buildReport({"{x}\\y.s", "ñandú.s"}, "ruta.ref", QDateTime(QDate(2004, 3, 5), QTime(9, 7)));
};

TEST_F(ReportSave, RichOrPlainByTheName) {
    for (const char* name : {"a.txt", "informe", "b.RTF", "c.rtf"}) {
        const QString path = dir.filePath(name);
        ASSERT_EQ(saveReport(path, report), std::nullopt) << name;
        const QByteArray bytes = readFile(path);
        if (!QString(name).endsWith(".rtf", Qt::CaseInsensitive)) {
            EXPECT_EQ(bytes, reportText(report).toUtf8()) << name;
            continue;
        }
        EXPECT_TRUE(bytes.startsWith("{\\rtf1\\ansi")) << name;
        EXPECT_TRUE(groupsBalance(bytes)) << bytes.toStdString();
        for (const char* part :
             {"{\\fonttbl{\\f0\\fswiss\\fcharset0 Tahoma;}}", "\\fs20",
              "\\red255\\green102\\blue0;\\red255\\green0\\blue0;"
              "\\red0\\green0\\blue255;",
              "Comparaci\\u243\\'f3n", "\\{x\\}\\\\y.s", "\\u241\\'f1and\\u250\\'fa"})
            EXPECT_TRUE(bytes.contains(part)) << part;
    }
    // A destination in a missing folder gives a reason.
    EXPECT_NE(saveReport(dir.filePath("none/r.txt"), report), std::nullopt);
}

// A real reader of rich text gets the report's words back.
TEST_F(ReportSave, ARealReaderReadsIt) {
    const QString unrtf = QStandardPaths::findExecutable("unrtf");
    if (unrtf.isEmpty()) GTEST_SKIP() << "unrtf is not installed";
    const QString path = dir.filePath("r.rtf");
    ASSERT_EQ(saveReport(path, report), std::nullopt);
    const kestrin::test::ProgramRun run = kestrin::test::runProgram(unrtf, {"--text", path});
    ASSERT_EQ(run.status, 0) << run.err.constData();
    // Its plain text comes out in Windows-1252.
    const QString text = ref::decode(run.out);
    // Each line of the plain text, split on CR LF, must appear in the reader's text.
    for (const QString& line : reportText(report).split("\r\n"))
        EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
}

} // namespace
