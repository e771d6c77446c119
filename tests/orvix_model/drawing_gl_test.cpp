// Models drawn offscreen under Mesa and looked at pixel by pixel: texture, alpha test and
// blending per triangle list, the order of sub-objects, the node chain and animation.

#include "ace_fixtures.h"
#include "model_fixtures.h"
#include "sfModel_p.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <orvix/Device.h>
#include <orvix/sfModel.h>

namespace {

using fixtures::AceLayout;
using fixtures::ShapeText;
using namespace orvix;

constexpr int kSize = 64;
constexpr D3DCOLOR kBackground = 0xFF0000FF; // blue

// A square of side 2s around (cx, cy) at depth z, as four vertices of point index base..,
// wound as Direct3D keeps front faces.
std::string quadPoints(float cx, float cy, float s, float z) {
    auto p = [&](float x, float y) {
        return "point ( " + std::to_string(cx + x * s) + " " + std::to_string(cy + y * s) + " " +
               std::to_string(z) + " ) ";
    };
    return p(-1, -1) + p(-1, 1) + p(1, -1) + p(1, 1);
}
std::string quadVertices(int base) {
    std::string v;
    for (int i = 0; i < 4; ++i)
        v += "vertex ( 00000000 " + std::to_string(base + i) +
             " 0 ffffffff ff000000 vertex_uvs "
             "( 1 " +
             std::to_string(i) + " ) ) ";
    return "4 " + v;
}
const std::string kQuadIndices = "6 0 1 2 2 1 3";
std::string quadPrimitives(int primState) {
    return "2 prim_state_idx ( " + std::to_string(primState) +
           " ) indexed_trilist ( vertex_idxs ( " + kQuadIndices +
           " ) normal_idxs ( 2 0 0 ) flags ( 2 0 0 ) )";
}

// One image per colour, a texture block and a prim state per image, every prim state on
// vertex state 0 (node 0) except where told.
ShapeText scene(const std::vector<std::string>& shaders, int images) {
    ShapeText s;
    s.shaders = std::to_string(shaders.size());
    for (const std::string& name : shaders)
        s.shaders += " named_shader ( " + name + " )";
    s.uvPoints = "4 uv_point ( 0 1 ) uv_point ( 0 0 ) uv_point ( 1 1 ) uv_point ( 1 0 )";
    s.images = std::to_string(images);
    s.textures = std::to_string(images);
    s.primStates = std::to_string(images);
    for (int i = 0; i < images; ++i) {
        s.images += " image ( t" + std::to_string(i) + ".ace )";
        s.textures += " texture ( " + std::to_string(i) + " 0 0 ff000000 )";
        s.primStates += " prim_state ( 00000000 " +
                        std::to_string(std::min<int>(i, int(shaders.size()) - 1)) +
                        " tex_idxs ( 1 " + std::to_string(i) + " ) 0 0 0 )";
    }
    s.matrices =
        "2 matrix MAIN ( 1 0 0 0 1 0 0 0 1 0 0 0 ) matrix PART ( 1 0 0 0 1 0 0 0 1 0 0 0 )";
    s.vtxStates = "2 vtx_state ( 00000000 0 -5 0 00000002 ) vtx_state ( 00000000 1 -5 0 00000002 )";
    return s;
}

class Drawing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        home = QDir::currentPath();
        device = Device::createOffscreen(kSize, kSize);
        ASSERT_TRUE(device);
        if (device->mode() != Device::Mode::Offscreen) GTEST_SKIP() << "no OpenGL context";
        // What the canvas sets up for a scene; the view and projection stay identity so
        // the shapes are written in clip space.
        device->SetRenderState(D3DRS_LIGHTING, 0);
        device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    }
    void TearDown() override { QDir::setCurrent(home); }

    // A flat-coloured ACE image beside the shapes.
    void texture(int index, std::uint8_t red, int channels = 3, std::uint8_t alpha = 255,
                 std::uint8_t mask = 0xFF) {
        AceLayout s;
        s.channels = std::uint32_t(channels);
        s.alpha = alpha;
        s.maskByte = mask;
        s.red = nullptr;
        redValue = red;
        s.red = [](std::uint32_t, std::uint32_t) { return redValue; };
        fixtures::writeFile(dir.filePath(QStringLiteral("t%1.ace").arg(index)),
                            fixtures::aceFile(s));
    }
    void load(sfModel& m, const ShapeText& shape) {
        const QString path = dir.filePath(QStringLiteral("m%1.s").arg(++files));
        ASSERT_TRUE(fixtures::writeFile(path, shape.file()));
        m.setD3dd(device);
        m.setFileName(path);
        ASSERT_EQ(m.info(), QString());
    }
    QImage frame(sfModel& m, float animTime = -1) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1, 0);
        device->BeginScene();
        EXPECT_EQ(m.showModel(1, animTime), D3D_OK);
        device->EndScene();
        return device->readBackBuffer();
    }
    static QRgb at(const QImage& img, double fx, double fy) {
        return img.pixel(int(fx * kSize), int(fy * kSize)) & 0xFFFFFF;
    }

    static inline std::uint8_t redValue = 0;
    QTemporaryDir dir;
    QString home;
    std::shared_ptr<Device> device;
    int files = 0;
};

TEST_F(Drawing, TexturedAlphaTestedAndBlendedLists) {
    struct Row {
        const char* name;
        std::string shader;
        std::string subObjectFlags;
        int channels;
        std::uint8_t alpha, mask;
        QRgb left, right; // pixels in the left and right halves
    };
    // Texture colour: red 200, green 20, blue 30.
    const QRgb tex = 0xC8141E;
    const Row rows[] = {
        {"texture times the vertex colour", "TexDiff", "00000000", 3, 255, 0xFF, tex, tex},
        {"texture alone", "Tex", "00000000", 3, 255, 0xFF, tex, tex},
        // Mask 0xF0: the left four columns of eight are opaque. Alpha test on (0x100).
        {"alpha-tested mask", "TexDiff", "00000100", 4, 255, 0xF0, tex, 0x0000FF},
        // Alpha 128 blends half the texture over the blue background.
        {"blended", "BlendATexDiff", "00000000", 5, 128, 0xFF, 0x640A8E, 0x640A8E},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        texture(0, 200, row.channels, row.alpha, row.mask);
        ShapeText s = scene({row.shader}, 1);
        s.points = "4 " + quadPoints(0, 0, 1, 0.5f);
        s.subObjectFlags = row.subObjectFlags;
        // The prim state's own alpha test mode follows the sub-object's flag.
        if (row.subObjectFlags == "00000100")
            s.primStates = "1 prim_state ( 00000000 0 tex_idxs ( 1 0 ) 0 0 1 )";
        s.vertices = quadVertices(0);
        s.primitives = quadPrimitives(0);
        sfModel m;
        load(m, s);
        const QImage img = frame(m);
        for (const auto& [fx, want] : {std::pair{0.2, row.left}, std::pair{0.8, row.right}}) {
            const QRgb got = at(img, fx, 0.5);
            EXPECT_NEAR(qRed(got), qRed(want), 3) << fx;
            EXPECT_NEAR(qGreen(got), qGreen(want), 3) << fx;
            EXPECT_NEAR(qBlue(got), qBlue(want), 3) << fx;
        }
    }
}

TEST_F(Drawing, SubObjectsInOrderZeroThenLastDownToOne) {
    for (int i = 0; i < 3; ++i)
        texture(i, std::uint8_t(50 + 50 * i));
    ShapeText s = scene({"Tex"}, 3);
    s.points = "4 " + quadPoints(0, 0, 1, 0.5f);
    // Three full-screen quads at one depth: the last drawn stays.
    s.subObjects = "3";
    for (int i = 0; i < 3; ++i)
        s.subObjects +=
            " " + fixtures::subObjectText("00000000", quadVertices(0), quadPrimitives(i));
    sfModel m;
    load(m, s);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    EXPECT_EQ(qRed(at(frame(m), 0.5, 0.5)), 100); // sub-object 1, after 0 and 2
}

TEST_F(Drawing, NodeChainAndAnimation) {
    texture(0, 200);
    ShapeText s = scene({"Tex"}, 1);
    // A small square on node 1, whose parent is node 0. Node 0 stands far off screen and
    // is left out of its child's placement; node 1 stands right of the centre.
    s.matrices = "2 matrix MAIN ( 1 0 0 0 1 0 0 0 1 5 0 0 ) matrix PART ( 1 0 0 0 1 0 0 0 1 0.5 "
                 "0 0 )";
    s.points = "4 " + quadPoints(0, 0, 0.2f, 0.5f);
    s.primStates = "1 prim_state ( 00000000 0 tex_idxs ( 1 0 ) 0 1 0 )";
    s.vertices = quadVertices(0);
    s.primitives = quadPrimitives(0);
    sfModel still;
    load(still, s);
    QImage img = frame(still);
    EXPECT_EQ(at(img, 0.75, 0.5), 0xC8141Eu);
    EXPECT_EQ(at(img, 0.5, 0.5), 0x0000FFu);

    // The part slides from x -0.5 at frame 0 to 0.5 at frame 8: halfway it is at the centre.
    s.tail = fixtures::animations(8,
                                  "anim_node MAIN ( controllers ( 0 ) ) anim_node PART ( "
                                  "controllers ( 1 linear_pos ( 2 linear_key ( 0 -0.5 0 0 ) "
                                  "linear_key ( 8 0.5 0 0 ) ) ) )",
                                  2);
    sfModel moving;
    load(moving, s);
    img = frame(moving, 0.5f);
    EXPECT_EQ(at(img, 0.5, 0.5), 0xC8141Eu);
    EXPECT_EQ(at(img, 0.75, 0.5), 0x0000FFu);
    img = frame(moving, 0.0f);
    EXPECT_EQ(at(img, 0.25, 0.5), 0xC8141Eu);
    img = frame(moving); // the static pose
    EXPECT_EQ(at(img, 0.75, 0.5), 0xC8141Eu);

    // The main matrix moves the whole model.
    D3DMATRIX left = identityMatrix();
    left.m[3][0] = -1.0f;
    still.setMatrix(left);
    EXPECT_EQ(at(frame(still), 0.25, 0.5), 0xC8141Eu);
}

TEST_F(Drawing, SetTextureRecordsTheBlocksAgain) {
    texture(0, 200);
    ShapeText s = scene({"Tex"}, 1);
    s.points = "4 " + quadPoints(0, 0, 1, 0.5f);
    s.vertices = quadVertices(0);
    s.primitives = quadPrimitives(0);
    sfModel m;
    load(m, s);
    EXPECT_EQ(qRed(at(frame(m), 0.5, 0.5)), 200);
    EXPECT_EQ(qRed(at(frame(m), 0.5, 0.5)), 200); // replayed blocks draw the same

    // setTexture deletes the recorded blocks on the device; the next frame records new ones.
    const auto& lists = detail::sfModelAccess::model(m).lods[0].subObjects[0].lists;
    const DWORD recorded = lists[0].stateBlock;
    ASSERT_NE(recorded, 0u);
    texture(0, 90);
    m.setTexture(0, m.loadAce(dir.filePath("t0.ace")));
    EXPECT_EQ(lists[0].stateBlock, 0u);
    EXPECT_EQ(device->ApplyStateBlock(recorded), D3DERR_INVALIDCALL);
    EXPECT_EQ(qRed(at(frame(m), 0.5, 0.5)), 90);

    // After a reset the device has dropped them itself: the model only forgets them.
    const DWORD again = lists[0].stateBlock;
    ASSERT_NE(again, 0u);
    D3DPRESENT_PARAMETERS params = device->presentParameters();
    ASSERT_EQ(device->Reset(params), D3D_OK);
    m.ResetState();
    EXPECT_EQ(lists[0].stateBlock, 0u);
}

TEST_F(Drawing, DefaultRender) {
    texture(0, 200);
    ShapeText s = scene({"Tex"}, 1);
    s.points = "4 " + quadPoints(0, 0, 0.5f, 0.5f);
    s.vertices = quadVertices(0);
    s.primitives = quadPrimitives(0);
    sfModel m;
    load(m, s);
    ASSERT_TRUE(m.defaultRender());
    const QImage img = device->readFrontBuffer();
    EXPECT_EQ(img.pixel(kSize / 2, kSize / 2) & 0xFFFFFF, 0xC8141Eu);
    EXPECT_EQ(img.pixel(1, 1) & 0xFFFFFF, 0x004030u);

    // Levels outside the model draw nothing and are no error.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1, 0);
    device->BeginScene();
    EXPECT_EQ(m.showModel(0), D3D_OK);
    EXPECT_EQ(m.showModel(2), D3D_OK);
    device->EndScene();
    EXPECT_EQ(at(device->readBackBuffer(), 0.5, 0.5), 0x0000FFu);

    device->setLost(true);
    EXPECT_FALSE(m.defaultRender());
}

} // namespace
