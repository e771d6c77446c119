// Shapes made by shape authors: compressed binary ones expand to a stream whose shape
// block spans it, and the text one compiles to the facts read off it by hand.

#include "sfModel_p.h"
#include "shape/block_reader.h"
#include "shape/block_stream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <orvix/sfModel.h>

namespace {

using orvix::detail::sfModelAccess;
using orvix::shape::BlockReader;

// KESTRIN_REALDATA is a build-time macro; SetUp skips every test here when its shapes folder is
// absent.
const QString kShapes = QStringLiteral(KESTRIN_REALDATA "/shapes");

class RealShapes : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo::exists(kShapes)) GTEST_SKIP() << "no real shapes here";
        home = QDir::currentPath();
    }
    void TearDown() override { QDir::setCurrent(home); }

    // Loads the shape and checks that its shape block spans the whole stream.
    std::vector<std::uint8_t> load(const QString& name) {
        orvix::sfModel m;
        m.setFileName(kShapes + '/' + name);
        EXPECT_EQ(m.info(), QString());
        const auto& stream = sfModelAccess::blockStream(m);
        // enter opens the first block and returns its id and end offset. An end equal to the
        // stream size means block 71 runs to the last byte.
        BlockReader r(stream, orvix::shape::kFirstBlock);
        const auto shape = r.enter();
        EXPECT_EQ(shape.id, 71);
        EXPECT_EQ(shape.end, stream.size());
        return stream;
    }
    QString home;
};

TEST_F(RealShapes, CompressedBinaryShapesExpandToOneShapeBlock) {
    for (const char* name : {"DB1z_a1t10mStrt.s", "DK10f_A1tPnt5dLft_compressed.s"}) {
        SCOPED_TRACE(name);
        orvix::sfModel m;
        std::vector<std::uint8_t> data;
        ASSERT_EQ(m.readFile(kShapes + '/' + name, data), 0);
        ASSERT_GE(data.size(), 16u);
        // The expanded bytes start with the binary header word, so these files compress binary
        // contents, not text.
        EXPECT_EQ(std::string(data.begin(), data.begin() + 8), "JINX0s1b");
        load(name);
    }
}

TEST_F(RealShapes, TextShapeCompiles) {
    const auto stream = load("NR_Emb_a1t10mStrt.s");
    BlockReader r(stream, orvix::shape::kFirstBlock);
    const auto shape = r.enter();
    std::vector<std::uint16_t> children;
    std::size_t volumesAt = 0;
    std::size_t lodControlsAt = 0;
    // Each skip passes one whole child. The offsets of blocks 68 and 31 are saved so the test can
    // seek back and read inside them.
    while (!r.atEnd(shape.end)) {
        const std::size_t at = r.pos();
        const auto child = r.skip();
        children.push_back(child.id);
        if (child.id == 68) volumesAt = at;
        if (child.id == 31) lodControlsAt = at;
    }
    EXPECT_EQ(children, (std::vector<std::uint16_t>{70, 68, 72, 74, 7, 9, 5, 76, 11, 66, 14, 16, 18,
                                                    79, 47, 55, 31}));
    // The view sphere: centre (0, -7.9925, 5.6281), radius 24.5154.
    r.seek(volumesAt);
    r.enter();
    // The first item of block 68 is a count, 4, ahead of the sphere read below.
    EXPECT_EQ(r.i32(), 4);
    r.enter(); // vol_sphere
    r.enter(); // vector
    EXPECT_FLOAT_EQ(r.f32(), 0.0f);
    EXPECT_FLOAT_EQ(r.f32(), -7.9925f);
    EXPECT_FLOAT_EQ(r.f32(), 5.6281f);
    EXPECT_FLOAT_EQ(r.f32(), 24.5154f);
    // Three distance levels, the first at 400.
    r.seek(lodControlsAt);
    r.enter();
    EXPECT_EQ(r.i32(), 1);
    r.enter(); // lod_control
    r.skip();  // distance_levels_header
    r.enter(); // distance_levels
    // Count item: 3 distance levels, the first of which is entered next.
    EXPECT_EQ(r.i32(), 3);
    r.enter(); // distance_level
    r.enter(); // distance_level_header
    r.enter(); // dlevel_selection
    EXPECT_FLOAT_EQ(r.f32(), 400.0f);
}

TEST_F(RealShapes, CutShortShapesEndWithAnError) {
    QFile f(kShapes + "/NR_Emb_a1t10mStrt.s");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    const auto lastClose = static_cast<std::size_t>(whole.lastIndexOf(")"));
    orvix::sfModel m;
    // The step is lastClose / 97 + 1, so a lastClose of 9700 steps by 101, giving about 97 evenly
    // spread prefixes. Each prefix ends before the last ')' and must give an Error text, all on
    // the same object.
    for (std::size_t cut = 0; cut < lastClose; cut += lastClose / 97 + 1) {
        const std::span<const std::uint8_t> bytes(
            reinterpret_cast<const std::uint8_t*>(whole.constData()), cut);
        sfModelAccess::loadFileBytes(m, bytes);
        EXPECT_TRUE(m.info().startsWith("Error ")) << cut;
    }
    // The prefix through the last ')' and the byte after it loads cleanly on the object that just
    // failed each shorter prefix.
    sfModelAccess::loadFileBytes(
        m, {reinterpret_cast<const std::uint8_t*>(whole.constData()), lastClose + 2});
    EXPECT_EQ(m.info(), QString());
}

} // namespace
