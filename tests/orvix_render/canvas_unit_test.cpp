// The canvas without pixels: its device runs without GL, so only the numbers are looked
// at: daylight, projection, the property store and the mouse gesture.
#include "orvix/sfCanvas.h"
#include "orvix/test_hooks.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace orvix;

namespace {

// Builds a canvas with no parent whose adapter reports no GL before Startup, so only state is
// checked. The default 400 x 300 gives the aspect numbers used in the projection test.
std::unique_ptr<sfCanvas> headlessCanvas(int width = 400, int height = 300) {
    auto canvas = std::make_unique<sfCanvas>();
    canvas->resize(width, height);
    test_hooks::adapter(test_hooks::direct3d(*canvas)).glAvailable = false;
    canvas->Startup();
    canvas->initDefaults();
    return canvas;
}

} // namespace

TEST(CanvasDaylight, LightFollowsTimeAndLatitude) {
    // Noon at latitude 50 points the light at (0, -cos 50, sin 50) ≈ (0, -0.643, 0.766).
    const double s50 = std::sin(50.0 * std::numbers::pi / 180),
                 c50 = std::cos(50.0 * std::numbers::pi / 180);
    // Sunrise at 360 and noon at 720 lift the sun 90 degrees over 360 units, a quarter degree
    // each. The row at 390 is 30 past sunrise and 7.5 degrees up, so the light is (-cos 7.5, -sin
    // 7.5, 0). Its colour is half way from dawn to white: (0.9 + 1)/2 = 0.95, (0.5 + 1)/2 = 0.75,
    // (0.05 + 1)/2 = 0.525.
    struct Row {
        int time, latitude;
        double r, g, b, x, y, z;
    } rows[] = {
        {720, 0, 1, 1, 1, 0, -1, 0},         // noon on the equator: straight down, white
        {720, 50, 1, 1, 1, 0, -c50, s50},    // the latitude tilts it about x
        {360, 50, 0.9, 0.5, 0.05, -1, 0, 0}, // dawn colour at sunrise
        {390, 0, 0.95, 0.75, 0.525, -0.9914449, -0.1305262,
         0},                                 // half way into dawn, 7.5 degrees up
        {1080, 50, 0.9, 0.5, 0.05, 1, 0, 0}, // dusk colour at sunset
        {1050, 0, 0.95, 0.75, 0.525, 0.9914449, -0.1305262, 0},
        {1200, 50, 0, 0, 0.2, 0, -1, 0}, // night: faint blue from above
        {300, 50, 0, 0, 0.2, 0, -1, 0},
    };
    auto canvas = headlessCanvas();
    // One canvas serves every row. Each row sets latitude before time and reads back light 0;
    // specular blue must match the diffuse.
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "Time " << row.time << " Latitude " << row.latitude);
        canvas->setLatitude(row.latitude);
        canvas->setTime(row.time);
        D3DLIGHT8 light;
        canvas->d3dd()->GetLight(0, light);
        EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
        EXPECT_NEAR(light.Diffuse.r, row.r, 1e-5);
        EXPECT_NEAR(light.Diffuse.g, row.g, 1e-5);
        EXPECT_NEAR(light.Diffuse.b, row.b, 1e-5);
        EXPECT_NEAR(light.Specular.b, row.b, 1e-5);
        EXPECT_NEAR(light.Direction.x, row.x, 1e-5);
        EXPECT_NEAR(light.Direction.y, row.y, 1e-5);
        EXPECT_NEAR(light.Direction.z, row.z, 1e-5);
    }
}

TEST(CanvasDaylight, SunSpriteSitsWhereTheLightComesFrom) {
    auto canvas = headlessCanvas(400, 300);
    canvas->setLatitude(0);
    canvas->setTime(720);
    EXPECT_FLOAT_EQ(canvas->sunSize(), 100.0f);
    // Looking straight up at noon: the sprite's corner is at the middle of the control.
    canvas->setCamera(0, 0, 0, 0, 100, 0, 0, 0, 1);
    // (200, 150) is the centre of the 400 x 300 control.
    EXPECT_NEAR(canvas->sunPosition().x(), 200.0, 0.01);
    EXPECT_NEAR(canvas->sunPosition().y(), 150.0, 0.01);
    EXPECT_EQ(canvas->sunColor(), 0xFFFFFFFFu);
    // Looking straight down the sun is behind the camera and stays off screen; looking
    // level it lies in the camera's plane (w 0), where it has no place on screen either.
    canvas->setCamera(0, 0, 0, 0, -100, 0, 0, 0, 1);
    // Off screen is reported as a position beyond minus the sprite's size, so no part of the
    // sprite reaches the control.
    EXPECT_LT(canvas->sunPosition().x(), -canvas->sunSize());
    canvas->setCamera(0, 0, 0, 100, 0, 0, 0, 1, 0);
    EXPECT_LT(canvas->sunPosition().x(), -canvas->sunSize());
    EXPECT_LT(canvas->sunPosition().y(), -canvas->sunSize());
}

TEST(D3DXMatrices, TransformCoordDividesByW) {
    D3DMATRIX translate = identityMatrix();
    // The translation sits in the fourth row, as for row vectors: (1, 2, 3) moves to (6, 2, 3).
    translate.m[3][0] = 5;
    D3DMATRIX projective = identityMatrix(); // w = z
    // Copying z into w and zeroing m[3][3] makes w = z, so every divided z comes out as 1. For
    // example, (2, 4, 2) becomes (1, 2, 1) and (2, 4, -1) becomes (-2, -4, 1).
    projective.m[2][3] = 1;
    projective.m[3][3] = 0;
    struct Row {
        const char* name;
        D3DVECTOR v;
        D3DMATRIX m;
        D3DVECTOR expected;
    } rows[] = {
        {"affine", {1, 2, 3}, translate, {6, 2, 3}},
        {"w 2", {2, 4, 2}, projective, {1, 2, 1}},
        {"w -1", {2, 4, -1}, projective, {-2, -4, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const D3DVECTOR p = D3DXVec3TransformCoord(row.v, row.m);
        EXPECT_FLOAT_EQ(p.x, row.expected.x);
        EXPECT_FLOAT_EQ(p.y, row.expected.y);
        EXPECT_FLOAT_EQ(p.z, row.expected.z);
    }
    // A w of 0 is a point at infinity, not the undivided point.
    const D3DVECTOR atInfinity = D3DXVec3TransformCoord({1, 2, 0}, projective);
    EXPECT_FALSE(std::isfinite(atInfinity.x));
    EXPECT_FALSE(std::isfinite(atInfinity.y));
}

TEST(CanvasProjection, AspectArgumentIsHeightOverWidth) {
    auto canvas = headlessCanvas(400, 300);
    // A 90 degree field of view makes tan(fov/2) = 1, so the y scale is 1; near is 1 and far is
    // 1800.
    canvas->setViewParams(float(std::numbers::pi / 2), 1, 1800);
    D3DMATRIX p;
    canvas->d3dd()->GetTransform(D3DTS_PROJECTION, p);
    // The aspect argument scales x against y: 0.75 for a 400 x 300 control.
    EXPECT_NEAR(p.m[1][1], 1.0, 1e-6);
    EXPECT_NEAR(p.m[0][0], 0.75, 1e-6);
    // m[2][3] = 1 copies z into w for the perspective divide.
    EXPECT_NEAR(p.m[2][3], 1.0, 1e-6);
    // Orthogonal: the view is 2 tan(fov/2) x distance high, as wide as the control's shape.
    canvas->setCamera(0, 0, -5, 0, 0, 0, 0, 1, 0);
    canvas->setOrthogonal(true);
    canvas->d3dd()->GetTransform(D3DTS_PROJECTION, p);
    EXPECT_NEAR(p.m[1][1], 2.0 / 10.0, 1e-6);
    EXPECT_NEAR(p.m[0][0], 2.0 / (10.0 * 400 / 300), 1e-6);
    // localViewer starts at 1 so that the read must overwrite it; orthographic viewing turns
    // LOCALVIEWER off.
    DWORD localViewer = 1;
    canvas->d3dd()->GetRenderState(D3DRS_LOCALVIEWER, localViewer);
    EXPECT_EQ(localViewer, 0u);
}

TEST(CanvasProperties, EmptyStoreGivesDefaultsAndValuesRoundTrip) {
    MemoryPropertyBag empty;
    sfCanvas fresh;
    // Reading an empty bag leaves each property checked below at its default.
    fresh.ReadProperties(empty);
    EXPECT_EQ(fresh.Time(), 360);
    EXPECT_EQ(fresh.Latitude(), 50);
    EXPECT_FLOAT_EQ(fresh.fogFactor, 0.08f);
    EXPECT_EQ(fresh.fog(), eFog::None);
    EXPECT_EQ(fresh.ForeColor(), 0xFFFFFFu);
    EXPECT_TRUE(fresh.Enabled());
    EXPECT_TRUE(fresh.skyTexture().endsWith(QLatin1String("/sky.jpg")));
    EXPECT_TRUE(fresh.screenshotLocation.endsWith(QLatin1String("/VUROZ")));

    sfCanvas source;
    // BackColor is kept in the host's form and reads back as 0x0000FF. clearColor is derived from
    // it, with red in device order.
    source.setBackColor(0x0000FF);
    source.setTime(1000);
    source.setLatitude(-33);
    source.setFog(eFog::Exponential);
    source.setOrthogonal(true);
    source.fogFactor = 0.25f;
    source.showFPS = source.AntiAlias = source.anisotropicFilter = source.tripleBuffer = true;
    source.screenshotSaveAsJpg = true;
    source.screenshotLocation = QStringLiteral("/tmp/shots/S");
    // After reading back, OLEDropMode 1 also turns on the widget's acceptDrops.
    source.setOLEDropMode(1);
    source.setBorderStyle(1);
    MemoryPropertyBag bag;
    source.WriteProperties(bag);
    // Each written property is one entry in the bag.
    EXPECT_EQ(bag.values.size(), 19);

    sfCanvas copy;
    copy.ReadProperties(bag);
    EXPECT_EQ(copy.BackColor(), 0x0000FFu);
    EXPECT_EQ(copy.clearColor(), 0x00FF0000u);
    EXPECT_EQ(copy.Time(), 1000);
    EXPECT_EQ(copy.Latitude(), -33);
    EXPECT_EQ(copy.fog(), eFog::Exponential);
    EXPECT_TRUE(copy.Orthogonal());
    EXPECT_FLOAT_EQ(copy.fogFactor, 0.25f);
    EXPECT_TRUE(copy.showFPS && copy.AntiAlias && copy.anisotropicFilter && copy.tripleBuffer &&
                copy.screenshotSaveAsJpg);
    EXPECT_EQ(copy.screenshotLocation, QStringLiteral("/tmp/shots/S"));
    EXPECT_EQ(copy.OLEDropMode(), 1);
    EXPECT_TRUE(copy.acceptDrops());
    EXPECT_EQ(copy.BorderStyle(), 1);
}

// Ctrl+Alt+right-click opens the about box instead (viewport_forms_test).
TEST(CanvasEvents, MouseDownCarriesButtonShiftAndPosition) {
    sfCanvas canvas;
    canvas.resize(100, 80);
    QSignalSpy down(&canvas, &sfCanvas::MouseDown);
    QTest::mousePress(&canvas, Qt::RightButton, Qt::ControlModifier, {10, 20});
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier, {30, 40});
    QTest::mousePress(&canvas, Qt::RightButton,
                      Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, {5, 6});
    ASSERT_EQ(down.count(), 3);
    // Arguments are button, shift, x and y. Left is 1 and right is 2. Ctrl alone gives a shift of
    // 2, Shift with Alt gives 5, and all three give 7.
    auto args = [&](int i) {
        const auto a = down.at(i);
        return std::tuple(a[0].toInt(), a[1].toInt(), a[2].toFloat(), a[3].toFloat());
    };
    EXPECT_EQ(args(0), std::tuple(2, 2, 10.0f, 20.0f));
    EXPECT_EQ(args(1), std::tuple(1, 5, 30.0f, 40.0f));
    EXPECT_EQ(args(2), std::tuple(2, 7, 5.0f, 6.0f));
}

int main(int argc, char** argv) {
    // The offscreen platform is chosen only when none is set, so the tests need no display. The
    // application must exist before any widget is made.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

TEST(CanvasEvents, ADoubleClickEndsWithMouseUpNotAnotherClick) {
    sfCanvas canvas;
    canvas.resize(100, 80);
    QStringList seen;
    QObject::connect(&canvas, &sfCanvas::MouseDown, [&] { seen << "MouseDown"; });
    QObject::connect(&canvas, &sfCanvas::MouseUp, [&] { seen << "MouseUp"; });
    QObject::connect(&canvas, &sfCanvas::Click, [&] { seen << "Click"; });
    QObject::connect(&canvas, &sfCanvas::DblClick, [&] { seen << "DblClick"; });
    const QPointF at(10, 20);
    // Each event goes straight to the canvas at one point with the left button as its cause; held
    // is the button state after the event.
    auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
        QMouseEvent event(type, at, canvas.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &event);
    };
    // What the window system delivers for a double click.
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_EQ(seen, QStringList({"MouseDown", "MouseUp", "Click", "MouseDown", "DblClick",
                                 "MouseUp", "MouseDown", "MouseUp", "Click"}));
}
