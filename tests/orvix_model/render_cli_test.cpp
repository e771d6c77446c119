// kestrin-cli render: a route's shape drawn with the preview's scene and its textures found
// through the route's textures folder.

#include "ace_fixtures.h"
#include "model_fixtures.h"
#include "program_run.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The exit status, and what was said on standard error when `err` is given.
int cli(const QStringList& args, QByteArray* err = nullptr, const QString& workDir = {},
        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    const kestrin::test::ProgramRun run = kestrin::test::cli(args, {workDir, env});
    if (err) *err = run.err;
    return run.status;
}

TEST(Render, ShapeWithItsTexturesFromTheRoute) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath("route/shapes")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("route/TEXTURES")));
    fixtures::AceLayout red;
    red.red = [](std::uint32_t, std::uint32_t) { return std::uint8_t(255); };
    ASSERT_TRUE(
        fixtures::writeFile(dir.filePath("route/TEXTURES/wall.ace"), fixtures::aceFile(red)));

    // A square across the view sphere (radius 1), seen from both sides, facing the preview's
    // camera: once centred on the origin, across x; once 40 along z, across z, where the half
    // turn takes it to the other side of the axis and the camera must follow it there.
    struct Case {
        int centre;
        const char* points;
    };
    const Case cases[] = {
        {0, "4 point ( 0 -1 -1 ) point ( 0 1 -1 ) point ( 0 -1 1 ) point ( 0 1 1 )"},
        {40, "4 point ( -1 -1 40 ) point ( -1 1 40 ) point ( 1 -1 40 ) point ( 1 1 40 )"},
    };
    for (const auto& [centre, points] : cases) {
        fixtures::ShapeText s;
        s.shaders = "1 named_shader ( TexDiff )";
        s.points = points;
        s.normals = "1 vector ( -1 0 0 )"; // towards the camera after the half turn
        s.uvPoints = "1 uv_point ( 0.5 0.5 )";
        s.matrices = "1 matrix MAIN ( 1 0 0 0 1 0 0 0 1 0 0 0 )";
        s.images = "1 image ( wall.ace )";
        s.textures = "1 texture ( 0 0 0 ff000000 )";
        s.vtxStates = "1 vtx_state ( 00000000 0 -5 0 00000002 )";
        s.primStates = "1 prim_state ( 00000000 0 tex_idxs ( 1 0 ) 0 0 0 )";
        s.hierarchy = "1 -1";
        s.vertices = "4 vertex ( 00000000 0 0 ffffffff ff000000 vertex_uvs ( 1 0 ) ) "
                     "vertex ( 00000000 1 0 ffffffff ff000000 vertex_uvs ( 1 0 ) ) "
                     "vertex ( 00000000 2 0 ffffffff ff000000 vertex_uvs ( 1 0 ) ) "
                     "vertex ( 00000000 3 0 ffffffff ff000000 vertex_uvs ( 1 0 ) )";
        s.primitives = "1 indexed_trilist ( vertex_idxs ( 12 0 1 2 2 1 3 0 2 1 2 3 1 ) "
                       "normal_idxs ( 4 0 0 0 0 ) flags ( 4 0 0 0 0 ) )";
        std::string text = s.text();
        text.replace(text.find("vector ( 1 2 3 ) 10"), 19,
                     "vector ( 0 0 " + std::to_string(centre) + " ) 1");
        const QString shape = dir.filePath("route/shapes/wall.s");
        ASSERT_TRUE(fixtures::writeFile(
            shape, fixtures::textShape(std::u16string(text.begin(), text.end()))));

        const QString out = dir.filePath("wall.png");
        QByteArray err;
        ASSERT_EQ(cli({"render", shape, out, "--size", "120x100"}, &err), 0) << err.constData();
        const QImage img(out);
        ASSERT_EQ(img.size(), QSize(120, 100));
        // The preview's grey around the shape; the red texture, lit by day, in the middle.
        EXPECT_EQ(img.pixel(2, 2) & 0xFFFFFF, 0xC0C0C0u) << centre;
        const QColor c = img.pixelColor(60, 50);
        EXPECT_GT(c.red(), 100) << centre;
        EXPECT_LT(c.green(), c.red() / 2) << centre;
    }
}

TEST(Render, RelativeImageNameIsTakenFromTheCurrentFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath("route/shapes")));
    fixtures::ShapeText s;
    ASSERT_TRUE(fixtures::writeFile(dir.filePath("route/shapes/a.s"), s.file()));
    QByteArray err;
    ASSERT_EQ(cli({"render", "route/shapes/a.s", "a.png", "--size", "40x30"}, &err, dir.path()), 0)
        << err.constData();
    // Not beside the shape, where the load has moved the process.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("a.png")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("route/shapes/a.png")));
}

TEST(Render, UsageAndMissingShape) {
    EXPECT_EQ(cli({"render"}), 2);
    EXPECT_EQ(cli({"render", "a.s", "b.png", "--size", "big"}), 2);
    QTemporaryDir dir;
    // A shape that does not load draws nothing: the reason is told and no image is written,
    // whether the file is missing, its payload does not expand (info stays empty) or its
    // content is not a shape.
    const QString corrupt = dir.filePath("corrupt.s");
    ASSERT_TRUE(fixtures::writeFile(
        corrupt, fixtures::ascii(std::string_view("SIMISA@F\x10\0\0\0@@@@not zlib", 24))));
    const QString notAShape = dir.filePath("text.s");
    ASSERT_TRUE(fixtures::writeFile(notAShape, fixtures::ascii("SIMISA@@@@@@@@@@hello")));
    const struct {
        QString shape;
        const char* reason;
    } cases[] = {{dir.filePath("none.s"), "Error 53"},
                 {corrupt, "zlib -3"},
                 {notAShape, "Invalid S File Format"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        QByteArray err;
        EXPECT_EQ(cli({"render", c.shape, dir.filePath("x.png")}, &err), 1);
        EXPECT_TRUE(err.contains(c.reason)) << err.constData();
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("x.png")));
    }
}

TEST(Render, WithoutADisplayItSaysSoInsteadOfAborting) {
    QTemporaryDir dir;
    for (const char* display : {"", ":97"}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("QT_QPA_PLATFORM");
        env.remove("WAYLAND_DISPLAY");
        env.insert("DISPLAY", display);
        QByteArray err;
        EXPECT_EQ(cli({"render", dir.filePath("none.s"), dir.filePath("x.png")}, &err, {}, env), 1);
        EXPECT_TRUE(err.contains("OpenGL")) << err.constData();
    }
}

} // namespace
