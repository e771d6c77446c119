#include "testutil.h"

#include <QProcess>

using kestrin::test::utf16File;

namespace {

struct CliRun {
    int status;
    QByteArray out, err;
};

CliRun cli(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(KESTRIN_CLI), args);
    p.waitForFinished(60000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

class CliTest : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(CliTest, DumpPrintsOneJsonObjectPerRowInNameOrder) {
    const QString path = write(
        "a.ref",
        utf16File(QString::fromUtf16(
            u"SIMISA@@@@@@@@@@JINX0r1t______\r\n"
            u"Static (\r\n\tFileName ( z\u00E9.s )\r\n\tDescription ( \"a \\ \"q\" \t\" )\r\n)\r\n"
            u"Static (\r\n\tFileName ( A.s )\r\n\tClass no-parenthesis\r\n)\r\n"
            u"Hazard (\r\n\tFileName ( b.s )\r\n)\r\n")));
    const CliRun r = cli({"dump", path});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(
        r.out,
        QByteArray(
            "{\"tipo\":\"Hazard\",\"archivo\":\"b.s\",\"clase\":\"\",\"descripcion\":\"\","
            "\"sombra\":\"\","
            "\"alineacion\":\"\",\"animacion\":\"0\",\"ocolisionable\":\"0\",\"nodirlight\":\"0\","
            "\"storematrix\":\"0\",\"tunnelentrance\":\"0\",\"surtidor\":\" \"}\n"
            "{\"tipo\":\"Static\",\"archivo\":\"z\xC3\xA9.s\",\"clase\":\"\",\"descripcion\":"
            "\"a \\\\ \\\"q\\\" \\t\",\"sombra\":\"\",\"alineacion\":\"\",\"animacion\":\"0\","
            "\"ocolisionable\":\"0\",\"nodirlight\":\"0\",\"storematrix\":\"0\",\"tunnelentrance\":"
            "\"0\","
            "\"surtidor\":\" \"}\n"));
    EXPECT_TRUE(r.err.contains("Static (")) << r.err.toStdString(); // the skipped block
}

TEST_F(CliTest, ExitStatuses) {
    const QString noHeader = write("n.ref", "Static (\r\n)\r\n");
    const CliRun missing = cli({"dump", noHeader});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.out.isEmpty());
    EXPECT_FALSE(missing.err.isEmpty());

    EXPECT_EQ(cli({"dump", dir.filePath("none.ref")}).status, 2);
    EXPECT_EQ(cli({"dump"}).status, 2);
    EXPECT_EQ(cli({"frobnicate"}).status, 2);
    EXPECT_EQ(cli({"--help"}).status, 0);
    EXPECT_EQ(cli({"--version"}).status, 0);
}

TEST_F(CliTest, DumpOfSeveralFilesNamesEachAndKeepsTheWorstStatus) {
    const QString good = write("g.ref", "SIMISA@@@@@@@@@@JINX0r1t______\r\n"
                                        "Static (\r\n\tFileName ( x.s )\r\n)\r\n");
    const QString noHeader = write("n.ref", "Static (\r\n)\r\n");
    const QString none = dir.filePath("none.ref");
    const QByteArray row = "{\"tipo\":\"Static\",\"archivo\":\"x.s\",\"clase\":\"\","
                           "\"descripcion\":\"\",\"sombra\":\"\",\"alineacion\":\"\","
                           "\"animacion\":\"0\",\"ocolisionable\":\"0\",\"nodirlight\":\"0\","
                           "\"storematrix\":\"0\",\"tunnelentrance\":\"0\",\"surtidor\":\" \"}\n";
    const auto named = [](const QString& path) { return "{\"ref\":\"" + path.toUtf8() + "\"}\n"; };

    struct Case {
        const char* name;
        QStringList files;
        int status;
        QByteArray out;
    };
    const Case cases[] = {
        {"one file keeps the plain output", {good}, 0, row},
        {"two good files", {good, good}, 0, named(good) + row + named(good) + row},
        {"a file without header", {noHeader, good}, 1, named(noHeader) + named(good) + row},
        {"an unreadable file does not stop the rest",
         {none, noHeader, good},
         2,
         named(none) + named(noHeader) + named(good) + row},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = cli(QStringList{"dump"} + c.files);
        EXPECT_EQ(r.status, c.status) << r.err.constData();
        EXPECT_EQ(r.out, c.out);
    }
}

TEST_F(CliTest, SaveWritesWhatTheEditorWrites) {
    const QString in = write("in.ref", "SIMISA@@@@@@@@@@JINX0r1t______\r\nStatic (\r\n"
                                       "\tFileName ( x.s )\r\n)\r\n");
    const QString out = dir.filePath("out.ref");
    EXPECT_EQ(cli({"save", in, out}).status, 0);
    const auto contents = [&out] {
        QFile f(out);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray written = contents();
    EXPECT_EQ(written, utf16File("SIMISA@@@@@@@@@@JINX0r1t______\r\n\r\n"
                                 "Static (\r\n\tFileName ( x.s )\r\n)\r\n\r\n"));
    EXPECT_EQ(cli({"save", in, dir.filePath("no/such/folder/out.ref")}).status, 2);

    // An input without the header line reads nothing: the destination is left alone.
    const QString noHeader = write("n.ref", "Static (\r\n)\r\n");
    EXPECT_EQ(cli({"save", noHeader, out}).status, 1);
    EXPECT_EQ(contents(), written);
}
