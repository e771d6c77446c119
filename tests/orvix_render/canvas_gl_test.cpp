// The canvas and its scene drawn under Mesa: clear colour, daylight on a lit quad, fog,
// the sky, and the lost device.
#include "orvix/sfCanvas.h"
#include "orvix/test_hooks.h"

#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <gtest/gtest.h>

using namespace orvix;

namespace {

// Vertex layout that drawTiltedQuad passes to DrawPrimitiveUP: position, normal, then one texture
// coordinate pair. That makes 8 floats, the 32-byte stride given there.
struct LitVertex {
    float x, y, z, nx, ny, nz, u, v;
};

// The fixture is a 160 x 120 window whose only child is the canvas, with no margins. The canvas
// therefore fills it, and the centre pixel of the back buffer is the centre of the scene.
class CanvasScene : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(160, 120);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        canvas = new sfCanvas(&window);
        layout->addWidget(canvas);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The sky texture names a file that does not exist, so a sky drawn in these tests shows
        // only its vertex colours.
        canvas->setSkyTexture(QStringLiteral("/nonexistent/sky.jpg"));
        canvas->Startup();
        ASSERT_TRUE(canvas->OK());
        // Every test here reads pixels back, so the device must not be the headless kind.
        ASSERT_NE(canvas->d3dd()->mode(), Device::Mode::Headless);
        canvas->initDefaults();
    }

    // A quad facing the camera at distance 10, its normal 60 degrees from straight up, so
    // a light from straight above meets it at cos 60 = 0.5.
    void drawTiltedQuad() {
        // The normal (√3/2, 1/2, 0) is a unit vector 60 degrees from +y. The camera sits 10 units
        // out along it, looks at the origin, and has z as its up.
        const float nx = std::sqrt(3.0f) / 2.0f, ny = 0.5f;
        canvas->setCamera(nx * 10, ny * 10, 0, 0, 0, 0, 0, 0, 1);
        // Every corner lies in the plane through the origin that faces the camera: (-2.5, 4.33) ·
        // (0.866, 0.5) = -2.165 + 2.165 = 0. The strip's four corners make two triangles over the
        // view centre.
        const LitVertex quad[4] = {{-2.5f, 4.33f, -5, nx, ny, 0, 0, 1},
                                   {-2.5f, 4.33f, 5, nx, ny, 0, 0, 0},
                                   {2.5f, -4.33f, -5, nx, ny, 0, 1, 1},
                                   {2.5f, -4.33f, 5, nx, ny, 0, 1, 0}};
        Device& d = *canvas->d3dd();
        d.SetVertexShader(0x112);
        d.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LitVertex));
    }

    // beginScene must succeed. The optional draw runs inside the scene, and the back buffer's
    // centre is read after endScene. With no draw, the result is the clear colour alone.
    QColor frame(const std::function<void()>& draw = {}) {
        EXPECT_TRUE(canvas->beginScene());
        if (draw) draw();
        canvas->endScene();
        const QImage img = canvas->d3dd()->readBackBuffer();
        return img.pixelColor(img.width() / 2, img.height() / 2);
    }

    QWidget window;
    sfCanvas* canvas = nullptr;
};

// Each channel may be off by 2, to absorb rasteriser rounding and the lround of the expected
// values.
void expectColor(const QColor& c, int r, int g, int b) {
    EXPECT_NEAR(c.red(), r, 2);
    EXPECT_NEAR(c.green(), g, 2);
    EXPECT_NEAR(c.blue(), b, 2);
}

} // namespace

TEST_F(CanvasScene, BackColorInHostFormClearsToThatColourAndReachesTheScreen) {
    canvas->setBackColor(0x0000FF); // red, written as the host writes colours
    // clearColor holds the same red with red in bits 16 to 23, the order the device clears with.
    EXPECT_EQ(canvas->clearColor(), 0x00FF0000u);
    expectColor(frame(), 255, 0, 0);
    // grabFramebuffer reads what the widget shows, so this checks that the frame reached the
    // screen and not just the back buffer.
    const QImage shown = canvas->grabFramebuffer();
    expectColor(shown.pixelColor(shown.width() / 2, shown.height() / 2), 255, 0, 0);
}

TEST_F(CanvasScene, DaylightLightsTheDefaultMaterialAtNoonAndAtNight) {
    // Ambient 80/255 everywhere plus the light's colour times cos 60.
    const double ambient = 80.0 / 255.0;
    canvas->setLatitude(0);
    canvas->setTime(720);
    // With the light straight above and the normal at 60 degrees: (80/255 + 0.5) × 255 = 80 +
    // 127.5 = 207.5, which rounds to 208 on every channel.
    const int day = int(std::lround((ambient + 0.5) * 255));
    expectColor(frame([&] { drawTiltedQuad(); }), day, day, day);
    // At 1200 the light is a faint blue of 0.2. Red and green keep only the ambient 80, while blue
    // gets 80 + 0.2 × 0.5 × 255 = 105.5, which rounds to 106.
    canvas->setTime(1200);
    const int grey = 80, blue = int(std::lround((ambient + 0.2 * 0.5) * 255));
    expectColor(frame([&] { drawTiltedQuad(); }), grey, grey, blue);
}

TEST_F(CanvasScene, NormalsScaledByTheWorldAreRenormalisedOnlyWhenAsked) {
    canvas->setLatitude(0);
    canvas->setTime(720);
    D3DMATRIX twice = identityMatrix();
    // A uniform world scale of 2; the camera and the quad stay as drawTiltedQuad sets them.
    twice.m[0][0] = twice.m[1][1] = twice.m[2][2] = 2;
    canvas->d3dd()->SetTransform(D3DTS_WORLD, twice);
    // The normals shrink to half: half the light, as the fixed pipeline gives it.
    const double ambient = 80.0 / 255.0;
    // Half of the 0.5 lighting term: 80 + 0.25 × 255 = 143.75, which rounds to 144.
    const int halved = int(std::lround((ambient + 0.25) * 255));
    expectColor(frame([&] { drawTiltedQuad(); }), halved, halved, halved);
    // With NORMALIZENORMALS on, the light comes back to the unscaled 208.
    canvas->d3dd()->SetRenderState(D3DRS_NORMALIZENORMALS, 1);
    const int full = int(std::lround((ambient + 0.5) * 255));
    expectColor(frame([&] { drawTiltedQuad(); }), full, full, full);
}

TEST_F(CanvasScene, FogPullsADistantQuadTowardTheBackColourByItsDensity) {
    canvas->setLatitude(0);
    canvas->setTime(720);
    canvas->setBackColor(0x0000FF);
    canvas->fogFactor = 0.5f;
    // 80 + 127.5 = 207.5 before fog.
    const double lit = (80.0 / 255.0 + 0.5) * 255; // unfogged colour of the quad
    const double density = 0.05, depth = 10;
    struct Case {
        eFog mode;
        double visibility;
    } cases[] = {{eFog::Linear, std::exp(-density * depth)},
                 {eFog::Exponential, std::exp(-(density * depth) * (density * depth))}};
    // The back colour is red, so only the red channel gains the (1 - f) × 255 share, and green and
    // blue are the lit value scaled by f. For the first case f = exp(-0.5) ≈ 0.607: red ≈ 126 +
    // 100 = 226, green and blue ≈ 126.
    for (const auto& c : cases) {
        canvas->setFog(c.mode);
        const QColor got = frame([&] { drawTiltedQuad(); });
        const double f = c.visibility;
        expectColor(got, int(std::lround(f * lit + (1 - f) * 255)), int(std::lround(f * lit)),
                    int(std::lround(f * lit)));
    }
}

TEST_F(CanvasScene, UnderAnOrthographicViewFogFollowsTheDepthBufferNotTheEyeDistance) {
    // Without a perspective w the table fog reads the 0..1 depth, which at 10 units of an
    // 1800-unit range is almost nothing: the quad keeps its lit colour.
    canvas->setLatitude(0);
    canvas->setTime(720);
    canvas->setBackColor(0x0000FF);
    // The quad stays 10 units from the camera; only the projection changes.
    canvas->setOrthogonal(true);
    const int lit = int(std::lround((80.0 / 255.0 + 0.5) * 255));
    canvas->fogFactor = 0.5f;
    canvas->setFog(eFog::Linear);
    // lit is 208 on every channel, so the fog leaves no visible trace here.
    expectColor(frame([&] { drawTiltedQuad(); }), lit, lit, lit);
    canvas->SetupPixelFog(3, 0.5f); // linear from depth 0.5 to 1
    expectColor(frame([&] { drawTiltedQuad(); }), lit, lit, lit);
    // Back in perspective the same fog reads the eye distance again.
    canvas->setOrthogonal(false);
    const QColor fogged = frame([&] { drawTiltedQuad(); });
    // In perspective, the fog set up just above covers the quad fully, so the centre is the back
    // colour's pure red.
    expectColor(fogged, 255, 0, 0);
}

TEST_F(CanvasScene, SkyIsDrawnOnlyWhenAskedFor) {
    canvas->setTime(720);
    // No quad is drawn, so only the clear and the sky can reach the centre.
    canvas->setCamera(0, 0, 0, 0, 0, 100, 0, 1, 0); // looking at the horizon
    // With sky off, the centre is the black clear colour.
    expectColor(frame(), 0, 0, 0);
    canvas->sky = true;
    // No image: the dome shows its vertex colours, white at noon, dark blue at night.
    expectColor(frame(), 255, 255, 255);
    canvas->setTime(1200);
    // 51 is 0.2 × 255.
    expectColor(frame(), 0, 0, 51);
}

TEST_F(CanvasScene, LostWhileHiddenUntilResetThenDrawsAgain) {
    canvas->setBackColor(0x0000FF);
    // This frame leaves red in the back buffer. Green is set before hiding, so a green frame later
    // shows that the new colour arrives only after Reset.
    expectColor(frame(), 255, 0, 0);
    canvas->setBackColor(0x00FF00);
    // Hiding the canvas loses the device, and beginScene then refuses to start a scene.
    canvas->hide();
    EXPECT_EQ(canvas->d3dd()->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_FALSE(canvas->beginScene());
    canvas->Reset(); // too early: the device is still lost
    EXPECT_EQ(canvas->d3dd()->TestCooperativeLevel(), D3DERR_DEVICELOST);
    // Showing it again moves the device from lost to waiting for Reset, but scenes are still
    // refused.
    canvas->show();
    EXPECT_EQ(canvas->d3dd()->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_FALSE(canvas->beginScene());
    // The refused frame drew nothing, so the back buffer still holds the last red frame.
    const QImage untouched = canvas->d3dd()->readBackBuffer();
    expectColor(untouched.pixelColor(untouched.width() / 2, untouched.height() / 2), 255, 0, 0);
    // Once shown, Reset succeeds and the next frame clears to the green set earlier.
    canvas->Reset();
    EXPECT_EQ(canvas->d3dd()->TestCooperativeLevel(), D3D_OK);
    expectColor(frame(), 0, 255, 0);
}

TEST_F(CanvasScene, StartupAgainRecoversAfterMinimiseAndFitsAResizedControl) {
    // Hosts that never call Reset bring the device up again with Startup.
    canvas->setBackColor(0x0000FF);
    // Minimising and restoring leaves beginScene refusing, as it does for a lost device.
    window.showMinimized();
    QTest::qWait(50);
    window.showNormal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(canvas->beginScene());
    // Startup then initDefaults bring the device back. The back colour set before minimising still
    // holds, so the frame is red.
    canvas->Startup();
    canvas->initDefaults();
    expectColor(frame(), 255, 0, 0);

    window.resize(240, 200);
    QTest::qWait(50);
    // The size the back buffer must reach is the control's size in device pixels; a resize alone
    // does not change it.
    const QSize now = canvas->size() * canvas->devicePixelRatio();
    EXPECT_NE(canvas->d3dd()->backBufferSize(), now);
    // A second Startup rebuilds the device at the new size, and the viewport follows it.
    canvas->Startup();
    canvas->initDefaults();
    EXPECT_EQ(canvas->d3dd()->backBufferSize(), now);
    D3DVIEWPORT8 viewport;
    canvas->d3dd()->GetViewport(viewport);
    EXPECT_EQ(QSize(int(viewport.Width), int(viewport.Height)), now);
    expectColor(frame(), 255, 0, 0);
}

TEST(CanvasFullScreen, CoversTheScreenAtTheDesktopSizeAndComesBackToItsPlace) {
    QWidget host;
    host.resize(300, 200);
    auto* canvas = new sfCanvas(&host);
    canvas->setGeometry(10, 10, 200, 150);
    // The adapter reports no GL, so this test checks only the parameters the device is made with.
    test_hooks::adapter(test_hooks::direct3d(*canvas)).glAvailable = false;
    host.show();
    canvas->Startup();
    ASSERT_TRUE(canvas->OK());

    // With tripleBuffer set, full screen asks for two back buffers and a flip swap.
    canvas->tripleBuffer = true;
    int width = 0, height = 0;
    // FullScreen is given 0 x 0; the checks below show it fills both with the desktop mode's size.
    ASSERT_TRUE(canvas->FullScreen(width, height));
    D3DDISPLAYMODE desktop;
    canvas->d3d().GetAdapterDisplayMode(0, desktop);
    EXPECT_EQ(QSize(width, height), QSize(int(desktop.Width), int(desktop.Height)));
    EXPECT_FALSE(canvas->isWindowed());
    // In full screen the canvas becomes a top-level window.
    EXPECT_TRUE(canvas->isWindow());
    D3DPRESENT_PARAMETERS p = canvas->d3dd()->presentParameters();
    EXPECT_FALSE(p.Windowed);
    EXPECT_EQ(p.BackBufferCount, 2u);
    EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_FLIP);
    EXPECT_EQ(canvas->d3dd()->backBufferSize(), QSize(width, height));

    // Out of video memory: one more try with a single back buffer.
    test_hooks::failDeviceCreations(test_hooks::direct3d(*canvas), D3DERR_OUTOFVIDEOMEMORY, 1);
    // This time an explicit 640 x 480 is asked for, and the back buffer takes that size.
    width = 640;
    height = 480;
    ASSERT_TRUE(canvas->FullScreen(width, height));
    EXPECT_EQ(canvas->d3dd()->presentParameters().BackBufferCount, 1u);
    EXPECT_EQ(canvas->d3dd()->backBufferSize(), QSize(640, 480));

    // Windowed puts the canvas back under its host at its old geometry. The back buffer then
    // follows the control's device-pixel size.
    ASSERT_TRUE(canvas->Windowed());
    EXPECT_TRUE(canvas->isWindowed());
    EXPECT_FALSE(canvas->isWindow());
    EXPECT_EQ(canvas->parentWidget(), &host);
    EXPECT_EQ(canvas->geometry(), QRect(10, 10, 200, 150));
    EXPECT_TRUE(canvas->d3dd()->presentParameters().Windowed);
    EXPECT_EQ(canvas->d3dd()->backBufferSize(), canvas->size() * canvas->devicePixelRatio());
}

TEST(CanvasDevice, ADeviceKeptByAModelOutlivesItsControlWithoutCallingIt) {
    QWidget window;
    window.resize(120, 90);
    auto* canvas = new sfCanvas(&window);
    canvas->resize(120, 90);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    canvas->Startup();
    // The device must be in canvas mode, tied to the widget, before the canvas is deleted.
    ASSERT_EQ(canvas->d3dd()->mode(), Device::Mode::Canvas);
    const std::shared_ptr<Device> kept = canvas->d3dd();
    delete canvas; // while shown: the device is not lost and still presents
    // With the canvas gone, the kept device falls back to offscreen mode and still clears, draws
    // and presents.
    EXPECT_EQ(kept->mode(), Device::Mode::Offscreen);
    kept->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
    EXPECT_EQ(kept->BeginScene(), D3D_OK);
    EXPECT_EQ(kept->EndScene(), D3D_OK);
    EXPECT_EQ(kept->Present(), D3D_OK);
    // Masking with 0xFFFFFF drops alpha; (60, 45) is the centre of the 120 x 90 target.
    EXPECT_EQ(kept->readFrontBuffer().pixel(60, 45) & 0xFFFFFF, 0x00FF00u);
}
