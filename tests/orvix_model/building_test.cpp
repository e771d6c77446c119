// Models built from small text shapes: the queries, the node chain, the tables the builder
// fills, and hostile shapes that must end the load with a message and nothing else.

#include "model/nodes.h"
#include "model_fixtures.h"
#include "sfModel_p.h"

#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <orvix/sfModel.h>

namespace {

using fixtures::ShapeText;
using orvix::detail::sfModelAccess;

// TearDown puts back the working directory captured in SetUp, so a change made during one test
// does not carry into the next one.
class Building : public ::testing::Test {
protected:
    // A fatal failure in SetUp stops the test before its body runs, so no test writes shapes into
    // an unusable temporary directory.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        home = QDir::currentPath();
    }
    void TearDown() override { QDir::setCurrent(home); }

    // Loads the shape into `m` and returns its info.
    QString load(orvix::sfModel& m, const ShapeText& shape) {
        // The counter gives each load its own name, shape1.s, shape2.s and so on, so a second load
        // in the same test never overwrites the file behind the first model.
        const QString path = dir.filePath(QStringLiteral("shape%1.s").arg(++files));
        // EXPECT, not ASSERT, because gtest's ASSERT macros return void and cannot be used in a
        // helper that returns a QString.
        EXPECT_TRUE(fixtures::writeFile(path, shape.file()));
        m.setFileName(path);
        // The tests read an empty info string as a successful load and any other text as the
        // failure message.
        return m.info();
    }
    QTemporaryDir dir;
    QString home;
    int files = 0;
};

// Levels are asked for by number from 1. Asking for 0, a negative number or one past the count
// gets 0 instead of an error.
TEST_F(Building, QueriesCountLodsFromOne) {
    ShapeText shape;
    shape.lods = 2;
    orvix::sfModel m;
    ASSERT_EQ(load(m, shape), QString());
    EXPECT_EQ(m.numLODs(), 2);
    EXPECT_FLOAT_EQ(m.lodRange(1), 300);
    EXPECT_FLOAT_EQ(m.lodRange(2), 600);
    EXPECT_EQ(m.lodPolys(1), 2);
    EXPECT_EQ(m.lodPrims(2), 2);
    EXPECT_EQ(m.lodRange(0), 0);
    EXPECT_EQ(m.lodPolys(0), 0);
    EXPECT_EQ(m.lodPrims(3), 0);
    EXPECT_EQ(m.lodPolys(-1), 0);

    float x, y, z, r;
    m.getSphere(x, y, z, r);
    EXPECT_EQ((std::array{x, y, z, r}), (std::array{1.0f, 2.0f, 3.0f, 10.0f}));
}

TEST_F(Building, BoundingBoxFollowsTheNodeChainButNotNodeZeroAsParent) {
    orvix::sfModel m;
    ASSERT_EQ(load(m, ShapeText{}), QString());
    // Triangle on node 0: x 100..101. Triangle on node 1, whose parent is node 0: node 0's
    // matrix is left out, so x 10..11 and z up to 5.
    float b[6];
    ASSERT_EQ(m.getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]), 0);
    EXPECT_EQ((std::array{b[0], b[1], b[2], b[3], b[4], b[5]}),
              (std::array{10.0f, 0.0f, 0.0f, 101.0f, 1.0f, 5.0f}));

    // The main matrix places the drawn model only.
    orvix::D3DMATRIX shift = orvix::identityMatrix();
    // Row 3 of the matrix holds the translation, so this moves the model 50 along each axis.
    shift.m[3][0] = shift.m[3][1] = shift.m[3][2] = 50;
    m.setMatrix(shift);
    float c[6];
    // With a trailing 0 the box matches the default call, and the shift above leaves it alone: the
    // maximum x is still 101, not 151.
    ASSERT_EQ(m.getBoundingBox(c[0], c[1], c[2], c[3], c[4], c[5], 0), 0);
    EXPECT_EQ(c[3], 101.0f);

    // The sentinel 7s show that the calls returning 9 for 1 and -1 write nothing to their outputs.
    float untouched[6] = {7, 7, 7, 7, 7, 7};
    EXPECT_EQ(m.getBoundingBox(untouched[0], untouched[1], untouched[2], untouched[3], untouched[4],
                               untouched[5], 1),
              9);
    EXPECT_EQ(m.getBoundingBox(untouched[0], untouched[1], untouched[2], untouched[3], untouched[4],
                               untouched[5], -1),
              9);
    EXPECT_EQ(untouched[0], 7);
}

// The index list is empty, so no triangle is counted and nothing widens the box. The minimum stays
// at 9999 and the maximum at -9999, which leaves min above max, and the call still returns 0.
TEST_F(Building, BoundingBoxOfAModelWithoutTriangles) {
    ShapeText shape;
    shape.primitives = "1 indexed_trilist ( vertex_idxs ( 0 ) normal_idxs ( 0 ) flags ( 0 ) )";
    orvix::sfModel m;
    ASSERT_EQ(load(m, shape), QString());
    EXPECT_EQ(m.lodPolys(1), 0);
    EXPECT_EQ(m.lodPrims(1), 0);
    float b[6];
    ASSERT_EQ(m.getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]), 0);
    EXPECT_EQ(b[0], 9999);
    EXPECT_EQ(b[5], -9999);
}

TEST_F(Building, TablesFromTheStream) {
    orvix::sfModel m;
    ASSERT_EQ(load(m, ShapeText{}), QString());
    const auto& d = sfModelAccess::model(m);
    EXPECT_EQ(d.shaderFlags, (std::vector<std::uint32_t>{3, 7}));
    ASSERT_EQ(d.matrixNames.size(), 2u);
    EXPECT_EQ(d.matrixNames[1], "CHILD");
    // A translation x of 10 in row 3 and a 1 in the corner show the matrix is stored as a full
    // 4x4.
    EXPECT_EQ(d.matrices[1].m[3][0], 10.0f);
    EXPECT_EQ(d.matrices[1].m[3][3], 1.0f);
    ASSERT_EQ(d.primStates.size(), 2u);
    EXPECT_EQ(d.primStates[0].texture, 1); // from tex_idxs ( 1 1 )
    EXPECT_EQ(d.primStates[1].texture, 0); // tex_idxs empty: slot 0
    EXPECT_EQ(d.primStates[1].vertexState, 1);
    EXPECT_EQ(d.primStates[1].alphaTestMode, 1);
    EXPECT_EQ(d.vertexStates[1].lightMaterial, -5);
    const auto& so = d.lods[0].subObjects[0];
    EXPECT_EQ(so.flags, 0x400u);
    ASSERT_EQ(so.lists.size(), 2u);
    // Indices 3 0 1: the first index is the highest.
    EXPECT_EQ(so.lists[1].lowest, 0);
    EXPECT_EQ(so.lists[1].highest, 3);
    EXPECT_EQ(so.lists[1].primState, 1);
    // readBack copies the vertex data out of the sub-object so that position, normal and uv can be
    // checked.
    const auto vertices = orvix::model::readBack(so.vertices);
    ASSERT_EQ(vertices.size(), 4u);
    EXPECT_EQ(vertices[1].x, 1.0f);
    EXPECT_EQ(vertices[1].ny, 1.0f);
    EXPECT_EQ(vertices[1].u, 1.0f);
}

// Both texture blocks name image 0. nTextures counts the two image slots. No block names slot 1's
// image, so its name stays empty, and getTexInfo refuses 2 and -1.
TEST_F(Building, TextureBlocksThatNameOneImageShareIt) {
    ShapeText shape;
    shape.textures = "2 texture ( 0 0 0 ff000000 ) texture ( 0 0 0 ff000000 )";
    orvix::sfModel m;
    ASSERT_EQ(load(m, shape), QString());
    ASSERT_EQ(m.nTextures(), 2);
    QString name, format;
    std::int32_t w = -1, h = -1;
    bool loaded = true;
    ASSERT_TRUE(m.getTexInfo(0, name, format, w, h, loaded));
    EXPECT_EQ(name, "a.ace");
    EXPECT_FALSE(loaded); // no such file
    ASSERT_TRUE(m.getTexInfo(1, name, format, w, h, loaded));
    EXPECT_EQ(name, QString()); // b.ace is used by no texture block
    EXPECT_EQ(sfModelAccess::model(m).texInfo[0].firstSlot, 0);
    EXPECT_FALSE(m.getTexInfo(2, name, format, w, h, loaded));
    EXPECT_FALSE(m.getTexInfo(-1, name, format, w, h, loaded));
}

TEST_F(Building, Animations) {
    const std::string keys = "anim_node CHILD ( controllers ( 2 linear_pos ( 2 linear_key ( 0 0 "
                             "0 0 ) linear_key ( 8 20 0 -4 ) ) tcb_rot ( 2 slerp_rot ( 0 0 0 0 1 "
                             ") slerp_rot ( 8 0 0.7071068 0 0.7071068 ) ) ) )";
    struct Row {
        const char* name;
        std::string tail;
        int frames;
    };
    const Row rows[] = {
        {"no animations block", "", 0},
        {"another block last",
         "shape_named_data ( shape_named_data_header ( 0 ) "
         "shape_named_geometry ( x 0 ) )",
         0},
        {"animated", fixtures::animations(8, "anim_node MAIN ( controllers ( 0 ) ) " + keys, 2), 8},
        // An empty list holds no animation: the block after it is not taken for one.
        {"empty animations block", "animations ( 0 )", 0},
        {"empty animations block, another after",
         "animations ( 0 ) shape_named_data ( shape_named_data_header ( 9 ) "
         "shape_named_geometry ( x 0 ) )",
         0},
    };
    // Each row also checks that one level is still built, so reading the tail does not disturb the
    // levels read before it.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ShapeText shape;
        shape.tail = row.tail;
        orvix::sfModel m;
        ASSERT_EQ(load(m, shape), QString());
        EXPECT_EQ(m.animationFrames(), row.frames);
        EXPECT_EQ(m.numLODs(), 1);
    }

    ShapeText shape;
    shape.tail = fixtures::animations(8, "anim_node MAIN ( controllers ( 0 ) ) " + keys, 2);
    orvix::sfModel m;
    ASSERT_EQ(load(m, shape), QString());
    const auto& d = sfModelAccess::model(m);
    EXPECT_EQ(m.animationRate(), 30);
    // Halfway through: halfway along the track and half of the quarter turn about y, in the
    // sense of the inverted key (x turns towards +z).
    const auto half = orvix::model::local(d, 1, 0.5f);
    EXPECT_FLOAT_EQ(half.m[3][0], 10.0f);
    EXPECT_FLOAT_EQ(half.m[3][2], -2.0f);
    EXPECT_NEAR(half.m[0][0], std::cos(0.25 * M_PI), 1e-5);
    EXPECT_NEAR(half.m[0][2], std::sin(0.25 * M_PI), 1e-5);
    // The static pose, and past the last key the last key holds.
    EXPECT_FLOAT_EQ(orvix::model::local(d, 1, -1).m[3][0], 10.0f);
    EXPECT_FLOAT_EQ(orvix::model::local(d, 1, 0).m[3][0], 0.0f);
    EXPECT_FLOAT_EQ(orvix::model::local(d, 1, 1.5f).m[3][0], 20.0f);
    // The node chain carries the animation of the node itself.
    EXPECT_FLOAT_EQ(orvix::model::nodeMatrix(d, d.lods[0], 1, 0.5f).m[3][0], 10.0f);
}

TEST_F(Building, NodesThatWaitForATrigger) {
    const std::string track = "( controllers ( 1 linear_pos ( 2 linear_key ( 0 0 0 0 ) "
                              "linear_key ( 8 20 0 0 ) ) ) )";
    // Only the last name, wheels1, is expected to run freely. The others are marked as waiting for
    // a trigger, and their names are stored in upper case.
    for (const char* name : {"door_left", "Mirror1", "PANTOGRAPH", "wipers", "wheels1"}) {
        SCOPED_TRACE(name);
        ShapeText shape;
        shape.tail = fixtures::animations(
            8, "anim_node MAIN ( controllers ( 0 ) ) anim_node " + std::string(name) + " " + track,
            2);
        orvix::sfModel m;
        ASSERT_EQ(load(m, shape), QString());
        const auto& d = sfModelAccess::model(m);
        const bool triggered = std::string(name) != "wheels1";
        EXPECT_EQ(d.animation.nodes[1].triggered, triggered);
        EXPECT_EQ(d.animation.nodes[1].name, QString::fromLatin1(name).toUpper());
        EXPECT_FLOAT_EQ(orvix::model::local(d, 1, 0.5f).m[3][0], triggered ? 10.0f : 10.0f);
        // At 0.25 a running track is at frame 2 of 8, so x is 5, a quarter of 20. A triggered node
        // gives 10 at both times, so it does not follow the time.
        EXPECT_FLOAT_EQ(orvix::model::local(d, 1, 0.25f).m[3][0], triggered ? 10.0f : 5.0f);
    }
}

TEST_F(Building, OneKeyPerFrame) {
    ShapeText shape;
    shape.tail = fixtures::animations(
        2,
        "anim_node MAIN ( controllers ( 0 ) ) anim_node CHILD ( controllers ( 1 linear_pos ( 3 "
        "linear_key ( 7 0 0 0 ) linear_key ( 7 4 0 0 ) linear_key ( 7 8 0 0 ) ) ) )",
        2);
    orvix::sfModel m;
    ASSERT_EQ(load(m, shape), QString());
    const auto& d = sfModelAccess::model(m);
    // Three keys for two frames: key i is frame i whatever its frame number says.
    EXPECT_FLOAT_EQ(orvix::model::local(d, 1, 0.75f).m[3][0], 6.0f);
    EXPECT_FLOAT_EQ(orvix::model::local(d, 1, 1.0f).m[3][0], 8.0f);
    EXPECT_FLOAT_EQ(orvix::model::local(d, 1, 3.0f).m[3][0], 8.0f);
}

TEST_F(Building, HostileShapesEndTheLoadWithAMessage) {
    const QString outOfTable = QStringLiteral("Error 9 - Subscript out of range");
    const QString pastBlock = QStringLiteral("Error 1021 - Count larger than its block");
    struct Row {
        const char* name;
        ShapeText shape;
        QString info;
    };
    std::vector<Row> rows;
    // Each row starts from the default shape and makes one change, so the only fault in a row's
    // shape is the one it names.
    auto add = [&](const char* name, auto change, const QString& info) {
        ShapeText s;
        change(s);
        rows.push_back({name, s, info});
    };
    // The vertex's point index becomes 9, past the end of the points table.
    add(
        "point index",
        [](ShapeText& s) { s.vertices.replace(s.vertices.find(" 3 0 "), 5, " 9 0 "); }, outOfTable);
    add(
        "normal index", [](ShapeText& s) { s.normals = "0"; }, outOfTable);
    add(
        "uv index", [](ShapeText& s) { s.uvPoints = "1 uv_point ( 0 0 )"; }, outOfTable);
    // The count 3 is followed by 0 1 4, and index 4 lies past the four vertices 0 to 3.
    add(
        "vertex index",
        [](ShapeText& s) {
            s.primitives =
                "1 indexed_trilist ( vertex_idxs ( 3 0 1 4 ) normal_idxs ( 0 ) flags ( 0 ) )";
        },
        outOfTable);
    add(
        "prim state index",
        [](ShapeText& s) {
            s.primitives = "2 prim_state_idx ( 2 ) indexed_trilist ( vertex_idxs ( 3 0 1 2 ) "
                           "normal_idxs ( 0 ) flags ( 0 ) )";
        },
        outOfTable);
    // These rows shrink or repoint one table so that a reference elsewhere in the default shape
    // indexes past its end, which must be reported as Error 9.
    add(
        "matrix of a vertex state",
        [](ShapeText& s) { s.vtxStates = "1 vtx_state ( 00000000 2 -5 0 00000002 )"; }, outOfTable);
    add(
        "vertex state of a prim state",
        [](ShapeText& s) { s.vtxStates = "1 vtx_state ( 00000000 0 -5 0 00000002 )"; }, outOfTable);
    add(
        "shader of a prim state", [](ShapeText& s) { s.shaders = "1 named_shader ( Tex )"; },
        outOfTable);
    add(
        "texture of a prim state",
        [](ShapeText& s) { s.textures = "1 texture ( 0 0 0 ff000000 )"; }, outOfTable);
    add(
        "image of a texture", [](ShapeText& s) { s.images = "1 image ( a.ace )"; }, outOfTable);
    // Node 1 names parent 2, but there are only two matrices, 0 and 1.
    add(
        "parent in the hierarchy", [](ShapeText& s) { s.hierarchy = "2 -1 2"; }, outOfTable);
    add(
        "hierarchy shorter than the matrices", [](ShapeText& s) { s.hierarchy = "1"; }, pastBlock);
    // A count far beyond what the block holds must end the load with Error 1021, as must the huge
    // vertex count, the 99 indices followed by three values, and 1000 keys with only one given.
    add(
        "points count", [](ShapeText& s) { s.points.replace(0, 1, "400000000"); }, pastBlock);
    add(
        "vertices count", [](ShapeText& s) { s.vertices.replace(0, 1, "2000000000"); }, pastBlock);
    add(
        "index count",
        [](ShapeText& s) {
            s.primitives =
                "1 indexed_trilist ( vertex_idxs ( 99 0 1 2 ) normal_idxs ( 0 ) flags ( 0 ) )";
        },
        pastBlock);
    add(
        "keys count",
        [](ShapeText& s) {
            s.tail = fixtures::animations(
                8,
                "anim_node MAIN ( controllers ( 1 linear_pos ( 1000 linear_key ( 0 0 0 0 ) ) ) )",
                1);
        },
        pastBlock);

    // A model loaded before keeps answering after each failure, and loads again after.
    orvix::sfModel m;
    ShapeText good;
    good.lods = 2;
    ASSERT_EQ(load(m, good), QString());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(load(m, row.shape), row.info);
        // Two levels and two triangles belong to the good shape loaded first, so a failed load
        // leaves the previous model as it was.
        EXPECT_EQ(m.numLODs(), 2);
        EXPECT_EQ(m.lodPolys(1), 2);
    }
    // After the failures, a normal shape still loads and replaces the model, which now has one
    // level.
    ASSERT_EQ(load(m, ShapeText{}), QString());
    EXPECT_EQ(m.numLODs(), 1);
}

TEST_F(Building, ShapeBlockWithFewerChildrenBuildsWhatItHas) {
    const QString path = dir.filePath("short.s");
    ASSERT_TRUE(fixtures::writeFile(
        path, fixtures::textShape(u"shape ( shape_header ( 00000000 00000000 ) volumes ( 1 "
                                  u"vol_sphere ( vector ( 1 2 3 ) 4 ) ) )")));
    orvix::sfModel m;
    m.setFileName(path);
    EXPECT_EQ(m.info(), QString());
    EXPECT_EQ(m.numLODs(), 0);
    float x, y, z, r;
    m.getSphere(x, y, z, r);
    EXPECT_EQ(r, 4.0f);
    // x, y, z and r are reused as outputs only because the return value, 9 with no levels, is all
    // that is checked.
    EXPECT_EQ(m.getBoundingBox(x, y, z, r, r, r), 9);
}

TEST_F(Building, EmptyLodControlsGiveNoLevels) {
    // No lod_control to read: no levels, and the animations after the list still count.
    std::string text = ShapeText().text();
    // The text is cut at the level list, which is replaced by an empty one, followed by the
    // animations and the closing bracket of the shape block.
    text = text.substr(0, text.find("lod_controls (")) + "lod_controls ( 0 ) " +
           fixtures::animations(4, "", 0) + " )";
    const QString path = dir.filePath("nolevels.s");
    ASSERT_TRUE(
        fixtures::writeFile(path, fixtures::textShape(std::u16string(text.begin(), text.end()))));
    orvix::sfModel m;
    m.setFileName(path);
    EXPECT_EQ(m.info(), QString());
    EXPECT_EQ(m.numLODs(), 0);
    // Textures come before the level list, so both are still read.
    EXPECT_EQ(m.nTextures(), 2);
    EXPECT_EQ(m.animationFrames(), 4);
}

TEST_F(Building, HierarchyWithALoopDoesNotHang) {
    ShapeText shape;
    // Node 0 names node 1 as its parent and node 1 names itself, so walking the chain upward never
    // reaches a root. The bounding box must still return.
    shape.hierarchy = "2 1 1";
    orvix::sfModel m;
    ASSERT_EQ(load(m, shape), QString());
    float b[6];
    EXPECT_EQ(m.getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]), 0);
}

} // namespace
