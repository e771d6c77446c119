// kestrin-cli export and check, run as a user runs them.

#include "model_fixtures.h"
#include "program_run.h"
#include "testutil.h"

#include <QRegularExpression>

using kestrin::test::cli;
using kestrin::test::ProgramRun;
using kestrin::test::utf16File;

namespace {

const QByteArray header = "SIMISA@@@@@@@@@@JINX0r1t______\r\n\r\n";

class RouteCli : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& relative) const { return dir.filePath(relative); }
    QString write(const QString& relative, const QByteArray& bytes) {
        const QString p = path(relative);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p;
    }
    QByteArray read(const QString& relative) const {
        QFile f(path(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
    // A route's REF file naming these files, in UTF-16 as the editor saves.
    QString route(const QStringList& names) {
        QString text = QString::fromLatin1(header);
        for (const QString& name : names)
            text += QStringLiteral("Static (\r\n\tFileName ( %1 )\r\n)\r\n\r\n").arg(name);
        return write(QStringLiteral("Ruta/Ruta.ref"), utf16File(text));
    }
};

TEST_F(RouteCli, ExportWritesTheMarkedBlocks) {
    const QString in = write(
        "in.ref", header + "Static (\r\n\tFileName ( b.s )\r\n\tPickupType ( abc )\r\n)\r\n"
                           "Pickup (\r\n\tFileName ( a.s )\r\n\tPickupType ( _FUEL_COAL_ )\r\n)\r\n"
                           "Hazard (\r\n\tFileName ( A.s )\r\n)\r\nStatic (\r\n\tFileName ( c.s )"
                           "\r\n)\r\n");
    const QByteArray a = "Pickup (\r\n\tFileName ( a.s )\r\n\tPickupType ( _FUEL_COAL_ )\r\n)"
                         "\r\n\r\nHazard (\r\n\tFileName ( A.s )\r\n)\r\n\r\n";
    const QByteArray b = "Static (\r\n\tFileName ( b.s )\r\n)\r\n\r\n";
    const QString out = path("out.ref");

    // List order, not the order named; one name marks one entry, whose name both rows share.
    EXPECT_EQ(cli({"export", in, out, "B.S", "a.s"}).status, 0);
    EXPECT_EQ(read("out.ref"), header + a + b + "\r\n");
    // Insert is the default: the blocks go after the last byte, without a header.
    EXPECT_EQ(cli({"export", in, out, "b.s"}).status, 0);
    EXPECT_EQ(read("out.ref"), header + a + b + "\r\n" + b + "\r\n");
    // Both entries of a shared name marked: its rows twice, as in the dialog.
    EXPECT_EQ(cli({"export", "--overwrite", in, out, "a.s", "A.S"}).status, 0);
    EXPECT_EQ(read("out.ref"), header + a + a + "\r\n");

    const ProgramRun unknown = cli({"export", in, path("new.ref"), "a.s", "zz.s"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_TRUE(unknown.err.contains("zz.s")) << unknown.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("new.ref")));

    EXPECT_EQ(cli({"export", in, out}).status, 2);
    EXPECT_EQ(cli({"export", "--sobre", in, out, "a.s"}).status, 2);
    EXPECT_EQ(cli({"export", path("none.ref"), out, "a.s"}).status, 2);
    EXPECT_EQ(cli({"export", in, dir.path(), "a.s"}).status, 2); // a folder: refused
    EXPECT_EQ(read("out.ref"), header + a + a + "\r\n");
}

// The report with its date and the authors' address (the program's own, which may point
// beside it) left out.
std::string withoutDate(const QByteArray& out) {
    QString text = QString::fromUtf8(out);
    text.replace(QRegularExpression(" Fecha: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d\r\n"),
                 " Fecha: -\r\n");
    return text.left(text.lastIndexOf(" Visite ") + 8).toStdString();
}

TEST_F(RouteCli, CheckPrintsTheReport) {
    write("Ruta/SHAPES/Casa.S", "");
    write("Ruta/Textures/arbol.ace", "");
    const QString heading = " Kestrin 1.0 - Comparación\r\n Fecha: -\r\n Archivo: Ruta.ref\r\n";
    const QString closing = "\r\n Visite ";

    const ProgramRun found = cli({"check", route({"casa.s", "ARBOL.ACE"})});
    EXPECT_EQ(found.status, 0) << found.err.toStdString();
    EXPECT_EQ(withoutDate(found.out),
              (heading + "\r\n SE HAN ENCONTRADO TODOS LOS ARCHIVOS\r\n" + closing).toStdString());

    const ProgramRun missing =
        cli({"check", route({"casa.s", "z.s", "arbol.ace", "b.ace", "z.s"})});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(withoutDate(missing.out),
              (heading +
               "\r\n NO SE HAN ENCONTRADO LOS SIGUIENTES ARCHIVOS:\r\n\r\n b.ace\r\n"
               " z.s\r\n z.s\r\n" +
               closing)
                  .toStdString());

    EXPECT_EQ(cli({"check"}).status, 2);
    EXPECT_EQ(cli({"check", "--hondo", path("Ruta/Ruta.ref")}).status, 2);
    EXPECT_EQ(cli({"check", path("none.ref")}).status, 2);
    EXPECT_EQ(cli({"check", write("plain.ref", "Static (\r\n)\r\n")}).status, 2); // no header
}

TEST_F(RouteCli, DeepCheckLoadsShapesAndLooksForTheirTextures) {
    fixtures::ShapeText shape; // images a.ace and b.ace
    const fixtures::Bytes good = shape.file();
    write("Ruta/shapes/Good.s",
          QByteArray(reinterpret_cast<const char*>(good.data()), qsizetype(good.size())));
    write("Ruta/shapes/roto.s", "SIMISA@@@@@@@@@@JINX0s1t______\r\n\r\nshape ( 12");
    write("Ruta/shapes/A.ACE", ""); // beside the shape
    const QString ref = route({"good.s", "roto.s", "GOOD.S", "falta.s"});

    const ProgramRun deep = cli({"check", "--deep", ref});
    EXPECT_EQ(deep.status, 1);
    const QString text = QString::fromUtf8(deep.out);
    const QString section = "\r\n\r\n TEXTURAS NO ENCONTRADAS Y FORMAS QUE NO SE CARGAN:\r\n\r\n";
    ASSERT_TRUE(text.contains(section)) << text.toStdString();
    const QStringList lines = text.sliced(text.indexOf(section) + section.size()).split("\r\n");
    ASSERT_EQ(lines.size(), 3) << text.toStdString();
    EXPECT_EQ(lines[0], u" good.s: b.ace"); // loaded once, though two rows name it
    EXPECT_TRUE(lines[1].startsWith(u" roto.s: Error")) << lines[1].toStdString();
    EXPECT_EQ(lines[2], u"");

    // The route's textures folder is the second place looked in.
    write("Ruta/Textures/B.ace", "");
    QFile::remove(path("Ruta/shapes/roto.s"));
    const ProgramRun clean = cli({"check", "--deep", route({"good.s"})});
    EXPECT_EQ(clean.status, 0) << clean.out.toStdString();
    EXPECT_TRUE(clean.out.endsWith("\r\n\r\n TODAS LAS FORMAS SE CARGAN Y SE HAN ENCONTRADO SUS "
                                   "TEXTURAS\r\n"));
}

// Real shapes, binary and compressed: each names its textures, none of which the route has
// but the one put in its textures folder.
TEST_F(RouteCli, DeepCheckOfRealShapes) {
    const QString shapes = kestrin::test::realData("shapes");
    if (!QFileInfo::exists(shapes)) GTEST_SKIP() << "no real data";
    QDir().mkpath(path("Ruta/shapes"));
    for (const char* name : {"DB1z_a1t10mStrt.s", "DK10f_A1tPnt5dLft_compressed.s"})
        ASSERT_TRUE(QFile::link(shapes + '/' + name, path("Ruta/shapes/") + name));
    write("Ruta/textures/db_rails1.ACE", "");
    const ProgramRun r =
        cli({"check", "--deep", route({"db1z_a1t10mstrt.s", "DK10f_A1tPnt5dLft_compressed.s"})});
    EXPECT_EQ(r.status, 1);
    const QString text = QString::fromUtf8(r.out);
    const QString section = "CARGAN:\r\n\r\n";
    const QStringList lines = text.sliced(text.indexOf(section) + section.size()).split("\r\n");
    EXPECT_EQ(lines.mid(0, 3), QStringList({" db1z_a1t10mstrt.s: DB_TrackSfs1.ace",
                                            " db1z_a1t10mstrt.s: DB_TrackSfs1s.ace",
                                            " DK10f_A1tPnt5dLft_compressed.s: DB_Track10sw.ACE"}))
        << text.toStdString();
    EXPECT_EQ(lines.size(), 2 + 8 + 1);
}

} // namespace
