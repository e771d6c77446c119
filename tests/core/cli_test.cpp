#include "program_run.h"
#include "testutil.h"

#include <gtest/gtest-spi.h>

using kestrin::test::cli;
using kestrin::test::ProgramRun;
using kestrin::test::utf16File;

namespace {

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
    const ProgramRun r = cli({"dump", path});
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
    const ProgramRun missing = cli({"dump", noHeader});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.out.isEmpty());
    EXPECT_FALSE(missing.err.isEmpty());

    EXPECT_EQ(cli({"dump", dir.filePath("none.ref")}).status, 2);
    EXPECT_EQ(cli({"dump"}).status, 2);
    EXPECT_EQ(cli({"frobnicate"}).status, 2);
    EXPECT_EQ(cli({"--help"}).status, 0);
    EXPECT_EQ(cli({"--version"}).status, 0);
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

// The runner the suites share: a program that hangs or crashes fails the test instead of
// reading as a clean exit.
TEST(ProgramRunner, HangsAndCrashesFailTheTest) {
    using kestrin::test::runProgram;
    EXPECT_NONFATAL_FAILURE(
        EXPECT_EQ(runProgram("/bin/sleep", {"30"}, {.timeoutMs = 300}).status, -1),
        "did not finish within 300 ms");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(runProgram("/bin/sh", {"-c", "kill -SEGV $$"}).status, -1),
                            "crashed");
    EXPECT_NONFATAL_FAILURE(runProgram("/no/such/program", {}), "could not start");
    EXPECT_EQ(runProgram("/bin/sh", {"-c", "exit 3"}).status, 3);
}
