// Shapes and textures made by route and shape authors, with facts read off them by hand.

#include "model/nodes.h"
#include "sfModel_p.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <orvix/sfModel.h>

namespace {

// The folder comes from the KESTRIN_REALDATA build macro; when its shapes folder is absent, every
// test in this fixture is skipped rather than failed.
const QString kRealData = QStringLiteral(KESTRIN_REALDATA);

class RealModels : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo::exists(kRealData + "/shapes")) GTEST_SKIP() << "no real shapes here";
        // The working folder is saved because loading a shape can move the process beside it, and
        // TearDown restores it so that later tests resolve relative paths from the same place.
        home = QDir::currentPath();
    }
    void TearDown() override { QDir::setCurrent(home); }
    QString shape(const char* name) const { return kRealData + "/shapes/" + name; }
    QString home;
};

TEST_F(RealModels, TextShapeFacts) {
    orvix::sfModel m;
    m.setFileName(shape("NR_Emb_a1t10mStrt.s"));
    // An empty info string is the sign of a good load; any error text there would make the facts
    // below meaningless.
    ASSERT_EQ(m.info(), QString());
    float x, y, z, r;
    m.getSphere(x, y, z, r);
    EXPECT_FLOAT_EQ(x, 0.0f);
    EXPECT_NEAR(y, -7.9925f, 1e-4);
    EXPECT_NEAR(z, 5.6281f, 1e-4);
    EXPECT_NEAR(r, 24.5154f, 1e-4);
    ASSERT_EQ(m.numLODs(), 3);
    const float ranges[] = {400, 800, 2000};
    const int polys[] = {90, 30, 18}, prims[] = {4, 4, 3};
    for (int lod = 1; lod <= 3; ++lod) {
        SCOPED_TRACE(lod);
        EXPECT_FLOAT_EQ(m.lodRange(lod), ranges[lod - 1]);
        EXPECT_EQ(m.lodPolys(lod), polys[lod - 1]);
        EXPECT_EQ(m.lodPrims(lod), prims[lod - 1]);
    }
    EXPECT_EQ(m.nTextures(), 4);
    EXPECT_EQ(m.animationFrames(), 0);
    float box[6];
    // A return of 0 marks success; the box comes back as the three minima and then the three
    // maxima, so each minimum must lie below its maximum.
    ASSERT_EQ(m.getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(box[i], box[i + 3]);
}

TEST_F(RealModels, CompressedShapes) {
    orvix::sfModel m;
    // The compressed file goes through the same setFileName as the text one.
    m.setFileName(shape("DK10f_A1tPnt5dLft_compressed.s"));
    ASSERT_EQ(m.info(), QString());
    EXPECT_EQ(m.numLODs(), 4);
    EXPECT_EQ(m.nTextures(), 11);
    for (int lod = 1; lod <= 4; ++lod)
        EXPECT_GT(m.lodPolys(lod), 0);

    orvix::sfModel other;
    other.setFileName(shape("DB1z_a1t10mStrt.s"));
    ASSERT_EQ(other.info(), QString());
    EXPECT_GT(other.numLODs(), 0);
}

TEST_F(RealModels, FirstKeysGiveTheStaticPose) {
    // The switch's levers and blades rest where their first keys put them: at animation
    // time 0 every animated node stands as its static matrix has it.
    orvix::sfModel m;
    m.setFileName(shape("DK10f_A1tPnt5dLft_compressed.s"));
    ASSERT_EQ(m.info(), QString());
    // sfModelAccess exposes the parsed data behind the public model, so the test can compare
    // matrices directly.
    const auto& d = orvix::detail::sfModelAccess::model(m);
    // One animation node per matrix is required, so n indexes both lists below.
    ASSERT_EQ(d.animation.nodes.size(), d.matrices.size());
    int animated = 0;
    for (std::size_t n = 0; n < d.matrices.size(); ++n) {
        if (d.animation.nodes[n].controllers.empty()) continue;
        SCOPED_TRACE(d.animation.nodes[n].name.toStdString());
        ++animated;
        // local gives node n's matrix posed at time 0, compared cell by cell with the static one
        // to within 1e-3.
        const auto posed = orvix::model::local(d, n, 0.0f);
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col)
                EXPECT_NEAR(posed.m[row][col], d.matrices[n].m[row][col], 1e-3)
                    << row << "," << col;
    }
    EXPECT_EQ(animated, 6);
}

} // namespace
