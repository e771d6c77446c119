// From a file on disk to a block stream: the container forms, the load's outcome in info,
// and the failures that must leave the object usable.

#include "sfModel_p.h"
#include "shape_fixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <orvix/sfModel.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace fixtures;
using namespace std::literals;
using orvix::detail::sfModelAccess;

// A small shape in both encodings: the text, and the blocks it compiles to.
const std::u16string kText = u"shape ( shape_header ( 00000000 ) colours ( 0 ) )\r\n";
// A block 71 holds block 70 with one u32 0 and block 11 with one i32 0, the compiled form of
// kText. Enc::block adds an 8-byte head and a label-length byte, so block 70 takes 8 + 1 + 4 = 13
// bytes and block 71 takes 8 + 1 + 26 = 35.
Bytes expectedBlocks() {
    Enc contents;
    contents.block(70, Enc().u32(0)).block(11, Enc().i32(0));
    return Enc().block(71, contents).b;
}

class Reading : public ::testing::Test {
protected:
    // The current folder is saved so TearDown can restore it after a test moves the process with
    // QDir::setCurrent.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        home = QDir::currentPath();
    }
    void TearDown() override { QDir::setCurrent(home); }

    // Writes into the temporary folder, removed with the fixture, and returns the full path for
    // setFileName or readFile.
    QString write(const QString& name, const Bytes& bytes) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }
    Bytes stream(const orvix::sfModel& m) { return sfModelAccess::blockStream(m); }

    QTemporaryDir dir;
    QString home;
};

TEST_F(Reading, EveryContainerFormGivesTheSameBlockStream) {
    const Bytes binaryPayload = binaryHeader() + expectedBlocks();
    const Bytes textFile = textShape(kText);
    // The text file minus its first 16 bytes, wrapped below in the compressed form to show a
    // compressed payload may be text too.
    const Bytes textPayload(textFile.begin() + 16, textFile.end());
    struct Form {
        const char* name;
        Bytes file;
    };
    const std::vector<Form> forms = {
        {"compressed, real size", compressedShape(binaryPayload)},
        {"compressed, size unknown", compressedShape(binaryPayload, 0x40404040)},
        {"compressed text", compressedShape(textPayload)},
        {"compressed, size field far too large", compressedShape(binaryPayload, 0xFFFFFFF0)},
        {"plain binary", binaryShape(expectedBlocks())},
        {"UTF-16 text", textShape(kText)},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        orvix::sfModel m;
        m.setFileName(write("form.s", form.file));
        // An empty info() right after setFileName means the load succeeded.
        EXPECT_EQ(m.info(), QString());
        const Bytes s = stream(m);
        // Only the bytes after the first 16 are compared; there every form must give identical
        // blocks.
        ASSERT_GE(s.size(), 16u);
        EXPECT_EQ(Bytes(s.begin() + 16, s.end()), expectedBlocks());
    }
}

TEST_F(Reading, ReadFileResultsAndInfo) {
    struct Row {
        const char* name;
        QString path;
        std::int32_t rc;
        QString info;
    };
    const QString folder = dir.filePath("sub");
    ASSERT_TRUE(QDir().mkpath(folder));
    // 0x200002 is two bytes past the 0x200000 that UnknownSizeExpandsUpToTwoMebibytes expands, so
    // both rows using it return -5, whether the size field says 1000 or is unknown.
    Bytes tooBig(0x200002, 'x');
    // Opening a named pipe would wait for a writer for ever.
    const QString pipe = dir.filePath("pipe.s");
    // The pipe row expects 75 without blocking, like the device row.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // File-system failures put a numbered Error text in info. zlib failures instead return zlib's
    // codes, -3 for Z_DATA_ERROR and -5 for Z_BUF_ERROR, and leave info empty.
    const std::vector<Row> rows = {
        {"a named pipe", pipe, 75, "Error 75 Path/File access error"},
        {"a device", QStringLiteral("/dev/zero"), 75, "Error 75 Path/File access error"},
        {"missing file", dir.filePath("none.s"), 53, "Error 53 File not found"},
        {"missing folder", dir.filePath("nowhere/none.s"), 76, "Error 76 Path not found"},
        {"a folder", folder, 75, "Error 75 Path/File access error"},
        {"empty name", QString(), 75, "Error 75 Path/File access error"},
        {"empty file", write("empty.s", {}), 62, "Error 62 Input past end of file"},
        {"header only", write("sixteen.s", ascii("SIMISA@@@@@@@@@@")), 62,
         "Error 62 Input past end of file"},
        {"not zlib", write("corrupt.s", ascii("SIMISA@F\x10\0\0\0@@@@not zlib at all"sv)), -3,
         QString()},
        {"bigger than its size", write("big.s", compressedShape(tooBig, 1000)), -5, QString()},
        {"bigger than unknown size", write("big2.s", compressedShape(tooBig, 0x40404040)), -5,
         QString()},
        {"truncated zlib",
         write("cut.s",
               [] {
                   Bytes b = compressedShape(binaryShape(expectedBlocks()));
                   b.resize(b.size() - 6);
                   return b;
               }()),
         -3, QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        orvix::sfModel m;
        // data starts non-empty; the rows check only the return code and info.
        Bytes data = {1, 2, 3};
        EXPECT_EQ(m.readFile(row.path, data), row.rc);
        EXPECT_EQ(m.info(), row.info);

        // A second object loads the same path through setFileName. It must report the same info,
        // keep the name and hold no block stream, even for the zlib failures whose info is empty.
        orvix::sfModel loaded;
        loaded.setFileName(row.path);
        EXPECT_EQ(loaded.info(), row.info);
        EXPECT_EQ(loaded.fileName(), row.path);
        EXPECT_TRUE(stream(loaded).empty());
    }
}

TEST_F(Reading, LyingSizeFieldCostsOnlyWhatTheStreamHolds) {
    const Bytes payload = binaryHeader() + expectedBlocks();
    for (const std::uint32_t field : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x40404040u}) {
        SCOPED_TRACE(field);
        orvix::sfModel m;
        Bytes data;
        // However far the field overstates, readFile returns exactly the payload, and the capacity
        // check shows no extra room is kept.
        ASSERT_EQ(m.readFile(write("lying.s", compressedShape(payload, field)), data), 0);
        EXPECT_EQ(data, payload);
        EXPECT_EQ(data.capacity(), data.size());
    }
}

TEST_F(Reading, UnknownSizeExpandsUpToTwoMebibytes) {
    // Header plus zeros come to exactly 0x200000 bytes, which an unknown size field still lets
    // through.
    Bytes big = binaryHeader() + Bytes(0x200000 - 16, 0);
    orvix::sfModel m;
    Bytes data;
    EXPECT_EQ(m.readFile(write("big.s", compressedShape(big, 0x40404040)), data), 0);
    EXPECT_EQ(data.size(), 0x200000u);
}

TEST_F(Reading, UnreadableFile) {
    // Root ignores file permissions, so the expected failure could not occur.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const QString path = write("locked.s", textShape(kText));
    // Empty permissions remove every read bit, which makes the load report Error 70.
    QFile::setPermissions(path, QFileDevice::Permissions{});
    orvix::sfModel m;
    m.setFileName(path);
    EXPECT_EQ(m.info(), "Error 70 Permission denied");
}

TEST_F(Reading, ContentFailures) {
    struct Row {
        const char* name;
        Bytes file;
        QString info;
    };
    // A rejected header gives an Error text without a number; invalid shape text gives numbers
    // from 1001. A text followed by one stray byte still loads.
    const std::vector<Row> rows = {
        {"text without byte-order mark", textShape(kText, false), "Error - Invalid S File Format"},
        {"other header word",
         Bytes{0xFF, 0xFE} + utf16(u"SIMISA@@@@@@@@@@JINX0s1b______ shape ( )"),
         "Error - Invalid S File Format"},
        {"blank text", Bytes{0xFF, 0xFE} + utf16(u"SIMISA@  \r\n\t  "),
         "Error 1001 - Unexpected end of shape text: a block is not closed"},
        {"malformed text", textShape(u"shape ( shape_header ( 0000000g ) )"),
         "Error 1002 - Malformed number in shape text"},
        {"text ends early", textShape(u"shape ( shape_header ( 0 ) colours ( 0 )"),
         "Error 1001 - Unexpected end of shape text: a block is not closed"},
        {"one-byte payload", ascii("SIMISA@@@@@@@@@@x"),
         "Error 1001 - Unexpected end of shape text: a block is not closed"},
        {"odd-length text", textShape(u"shape ( ) ") + Bytes{0x29}, QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        orvix::sfModel m;
        m.setFileName(write("content.s", row.file));
        EXPECT_EQ(m.info(), row.info);
    }
}

TEST_F(Reading, ObjectStaysUsableAfterFailures) {
    const QString good = write("good.s", textShape(kText));
    const QString bad = write("bad.s", textShape(u"shape ( shape_header ( 0 1 2 ) )"));
    orvix::sfModel m;
    m.setFileName(good);
    ASSERT_EQ(m.info(), QString());
    // Kept to show that the failed loads below leave this stream in place.
    const Bytes first = stream(m);

    m.setFileName(bad);
    // shape_header gets three items here, where kText gives it one.
    EXPECT_EQ(m.info(), "Error 1005 - Block has more items than its grammar allows");
    EXPECT_EQ(stream(m), first); // a failed load keeps what the last good one made
    m.setFileName(dir.filePath("missing.s"));
    EXPECT_EQ(m.info(), "Error 53 File not found");

    // Reloading the good file after two failures gives a byte-identical stream.
    m.setFileName(good);
    EXPECT_EQ(m.info(), QString());
    EXPECT_EQ(stream(m), first);
}

TEST_F(Reading, LoadingKeepsTheCurrentFolderAndRemembersTheShapes) {
    ASSERT_TRUE(QDir().mkpath(dir.filePath("route/shapes")));
    const QString path = write("route/shapes/a.s", textShape(kText));
    const QString before = QDir::current().canonicalPath();
    orvix::sfModel m;
    m.setFileName(path);
    EXPECT_EQ(m.info(), QString());
    // Loading by full path leaves the process's current folder alone, yet folder() records the
    // shape's own folder.
    EXPECT_EQ(QDir::current().canonicalPath(), before);
    EXPECT_EQ(QDir(sfModelAccess::folder(m)).canonicalPath(),
              QDir(dir.filePath("route/shapes")).canonicalPath());

    // A name without a folder is read where the process stands.
    QDir::setCurrent(dir.path());
    write("b.s", textShape(kText));
    // A bare name resolves against the current folder, which folder() then reports.
    m.setFileName("b.s");
    EXPECT_EQ(m.info(), QString());
    EXPECT_EQ(QDir(sfModelAccess::folder(m)).canonicalPath(), QDir(dir.path()).canonicalPath());
}

} // namespace
