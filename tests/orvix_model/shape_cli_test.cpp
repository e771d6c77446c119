// kestrin-cli shape-info: one JSON object per shape, and the exit status of the load.

#include "model_fixtures.h"
#include "program_run.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using kestrin::test::cli;
using kestrin::test::ProgramRun;

// A parse failure is recorded with EXPECT so the test goes on; the returned object is then empty
// and the later checks fail on their own fields.
QJsonObject json(const ProgramRun& r) {
    QJsonParseError e;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out, &e);
    EXPECT_EQ(e.error, QJsonParseError::NoError) << r.out.constData();
    return doc.object();
}

TEST(ShapeInfo, ReportsTheModel) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath("shapes")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("textures")));
    fixtures::ShapeText shape;
    // Two levels give ranges 300 and 600.
    shape.lods = 2;
    // One animation of 8 frames whose single node MAIN has no controllers.
    shape.tail = fixtures::animations(8, "anim_node MAIN ( controllers ( 0 ) )", 1);
    const QString path = dir.filePath("shapes/a.s");
    ASSERT_TRUE(fixtures::writeFile(path, shape.file()));
    const ProgramRun r = cli({"shape-info", path});
    EXPECT_EQ(r.status, 0) << r.err.constData();
    const QJsonObject o = json(r);
    EXPECT_EQ(o["info"].toString(), "");
    EXPECT_EQ(o["numLODs"].toInt(), 2);
    const QJsonArray lods = o["lods"].toArray();
    ASSERT_EQ(lods.size(), 2);
    EXPECT_EQ(lods[1].toObject()["range"].toDouble(), 600);
    // The default primitives are two triangles under two prim states, so the first level counts 2
    // polygons and 2 primitives.
    EXPECT_EQ(lods[0].toObject()["polys"].toInt(), 2);
    EXPECT_EQ(lods[0].toObject()["prims"].toInt(), 2);
    // These are the fixture's fixed vol_sphere centre (1, 2, 3) and radius 10.
    EXPECT_EQ(o["sphere"].toArray(), (QJsonArray{1, 2, 3, 10}));
    // Node 0's triangle uses points 0 to 2 at offset 100, so x runs 100 to 101. Node 1's triangle
    // uses points 3, 0 and 1 at offset 10, so it starts at x 10 and reaches z 5 through point 3.
    // Together that gives min (10, 0, 0) and max (101, 1, 5).
    EXPECT_EQ(o["bbox"].toArray(), (QJsonArray{10, 0, 0, 101, 1, 5}));
    const QJsonArray textures = o["textures"].toArray();
    ASSERT_EQ(textures.size(), 2);
    EXPECT_EQ(textures[0].toObject()["name"].toString(), "a.ace");
    // The textures folder exists but holds no a.ace, so the name is listed without being loaded.
    EXPECT_FALSE(textures[0].toObject()["loaded"].toBool());
    EXPECT_EQ(o["frames"].toInt(), 8);
    EXPECT_EQ(o["fps"].toInt(), 30);

    // The same shape compressed gives the same answer.
    const QString packed = dir.filePath("shapes/packed.s");
    // The first 16 bytes of the text file are dropped, and only what follows them is packed.
    const fixtures::Bytes file = shape.file();
    ASSERT_TRUE(fixtures::writeFile(
        packed, fixtures::compressedShape(fixtures::Bytes(file.begin() + 16, file.end()))));
    const ProgramRun again = cli({"shape-info", packed});
    EXPECT_EQ(again.status, 0);
    // Byte-for-byte equal output means shape-info prints nothing that depends on the file being
    // packed.
    EXPECT_EQ(again.out, r.out);
}

TEST(ShapeInfo, FailedLoadsAndUsage) {
    QTemporaryDir dir;
    const QString broken = dir.filePath("broken.s");
    fixtures::ShapeText shape;
    // With zero normals, the normal index 0 used by every vertex and primitive points past the
    // list, which the load reports as Error 9.
    shape.normals = "0";
    ASSERT_TRUE(fixtures::writeFile(broken, shape.file()));
    const QString corrupt = dir.filePath("corrupt.s");
    ASSERT_TRUE(fixtures::writeFile(
        corrupt, fixtures::ascii(std::string_view("SIMISA@F\x10\0\0\0@@@@not zlib", 24))));

    struct Row {
        const char* name;
        QStringList args;
        int status;
        QString info;
    };
    const Row rows[] = {
        {"missing", {"shape-info", dir.filePath("none.s")}, 1, "Error 53 File not found"},
        {"bad index", {"shape-info", broken}, 1, "Error 9 - Subscript out of range"},
        {"not zlib", {"shape-info", corrupt}, 1, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ProgramRun r = cli(row.args);
        EXPECT_EQ(r.status, row.status);
        const QJsonObject o = json(r);
        EXPECT_EQ(o["info"].toString(), row.info);
        // Every failed load reports no levels and a null bbox instead of leftover numbers.
        EXPECT_EQ(o["numLODs"].toInt(), 0);
        EXPECT_TRUE(o["bbox"].isNull());
    }
    // Argument errors give 2, which keeps them apart from load failures, which give 1.
    EXPECT_EQ(cli({"shape-info"}).status, 2);
    EXPECT_EQ(cli({"shape-info", "a.s", "--lod"}).status, 2);
}

TEST(ShapeInfo, SeveralFilesGiveOneNamedLineEachInOrder) {
    QTemporaryDir dir;
    fixtures::ShapeText shape;
    const QString good = dir.filePath("good.s");
    ASSERT_TRUE(fixtures::writeFile(good, shape.file()));
    const QString missing = dir.filePath("none.s");

    const ProgramRun alone = cli({"shape-info", good});
    const ProgramRun all = cli({"shape-info", good, missing, good});
    EXPECT_EQ(all.status, 1); // the worst of 0, 1, 0
    const QList<QByteArray> lines = all.out.split('\n');
    ASSERT_EQ(lines.size(), 4) << all.out.constData(); // three lines and the final newline
    const QStringList files{good, missing, good};
    for (int i = 0; i < 3; ++i) {
        // Each line is parsed on its own, so the output must keep one complete JSON object per
        // line.
        const QJsonObject o = QJsonDocument::fromJson(lines[i]).object();
        EXPECT_EQ(o["file"].toString(), files[i]);
        // Apart from its name, each line says what a run on its file alone says.
        QJsonObject rest = o;
        rest.remove("file");
        const QJsonObject single =
            QJsonDocument::fromJson(cli({"shape-info", files[i]}).out).object();
        EXPECT_EQ(rest, single);
    }
    // The file key appears only when several files are given.
    EXPECT_FALSE(alone.out.contains("\"file\""));
    EXPECT_EQ(cli({"shape-info", good, good}).status, 0);
}

TEST(ShapeInfo, RealShapes) {
    const QString shapes = QStringLiteral(KESTRIN_REALDATA "/shapes");
    if (!QDir(shapes).exists()) GTEST_SKIP() << "no real shapes here";
    // The command line must agree with the library facts for the same real files.
    const QJsonObject text = json(cli({"shape-info", shapes + "/NR_Emb_a1t10mStrt.s"}));
    EXPECT_EQ(text["numLODs"].toInt(), 3);
    EXPECT_EQ(text["sphere"].toArray()[3].toDouble(), 24.5154);
    const QJsonObject packed =
        json(cli({"shape-info", shapes + "/DK10f_A1tPnt5dLft_compressed.s"}));
    EXPECT_EQ(packed["numLODs"].toInt(), 4);
    EXPECT_EQ(packed["textures"].toArray().size(), 11);
}

} // namespace
