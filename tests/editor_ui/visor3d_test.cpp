// The preview: selecting an object draws its shape in the viewport, found in the route's
// shapes folder whatever the letter case, framed whole; the mouse turns and zooms it, with
// the level of detail following the distance; the panel, the list and the preview never
// fall out of step, however fast keys arrive.

#include "support.h"
#include "ui/camposobjeto.h"
#include "ui/visor3d.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <dlfcn.h>
#include <orvix/d3dx.h>
#include <orvix/sfCanvas.h>
#include <orvix/sfModel.h>

namespace kestrin::test {
namespace {

const QString embankment = QStringLiteral(KESTRIN_REALDATA "/shapes/NR_Emb_a1t10mStrt.s");
const QString fourLevels =
    QStringLiteral(KESTRIN_REALDATA "/shapes/DK10f_A1tPnt5dLft_compressed.s");

// The box of the frame's pixels that are not the viewport's grey background; empty when the
// frame is all background.
QRect drawnBox(principal& w) {
    const auto& device = w.sfCanvas1->d3dd();
    if (!device) return {};
    QImage frame = device->readFrontBuffer();
    if (frame.isNull()) frame = device->readBackBuffer();
    frame = frame.convertToFormat(QImage::Format_RGB32);
    QRect box;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (frame.pixel(x, y) != qRgb(192, 192, 192)) box |= QRect(x, y, 1, 1);
    return box;
}

QImage frontFrame(principal& w) {
    return w.sfCanvas1->d3dd()->readFrontBuffer().convertToFormat(QImage::Format_RGB32);
}

visor3d::Visor& visor(principal& w) {
    auto* v = w.sfCanvas1->findChild<visor3d::Visor*>();
    EXPECT_NE(v, nullptr);
    return *v;
}

void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

class Preview : public EditorTest {
protected:
    // A route whose shapes folder holds `shapes` (name in the REF -> file to link, named in
    // another letter case on disk), opened through the menu.
    void openRoute(const std::vector<std::pair<QString, QString>>& shapes) {
        const QString folder = QFileInfo(ref).path() + QStringLiteral("/SHAPES/");
        ASSERT_TRUE(QDir().mkpath(folder));
        std::vector<ObjectRecord> rows;
        for (const auto& [name, file] : shapes) {
            if (!file.isEmpty()) {
                ASSERT_TRUE(QFile::link(file, folder + name.toLower()));
            }
            rows.push_back(row("Static", name.toUtf8().constData(), "Clase"));
        }
        writeRef(ref, rows);
        openThroughMenu(ref);
        dialogs.clearShown(); // the install folder's notice
    }
};

TEST_F(Preview, SelectionDrawsTheShapeAndNothingSelectedDrawsNothing) {
    if (!QFile::exists(embankment)) GTEST_SKIP() << "no real data";
    openRoute({{"NR_Emb_a1t10mStrt.s", embankment}, {"missing.s", {}}});

    clickRow(*window, QStringLiteral("NR_Emb_a1t10mStrt.s"));
    EXPECT_GT(drawnBox(*window).width(), 10);
    if (const QString shots = qEnvironmentVariable("KESTRIN_SHOTS"); !shots.isEmpty())
        window->grab().save(shots + QStringLiteral("/preview.png"));

    // A shape that cannot be read draws nothing and leaves the panel to show the row.
    clickRow(*window, QStringLiteral("missing.s"));
    EXPECT_TRUE(drawnBox(*window).isEmpty());
    EXPECT_EQ(window->Frame4->archivo->text(), u"missing.s");
    EXPECT_EQ(window->Frame4->clase->currentText(), u"Clase");

    // Deleted: the list is refilled with nothing selected, and neither the panel nor the
    // preview shows the object any longer.
    clickRow(*window, QStringLiteral("NR_Emb_a1t10mStrt.s"));
    dialogs.answer(Answer::yes);
    click(window->Command2);
    EXPECT_TRUE(drawnBox(*window).isEmpty());
    EXPECT_EQ(visor(*window).modelo(), nullptr);
    EXPECT_EQ(window->Frame4->archivo->text(), QString());
}

// The framing holds the whole view sphere in viewports of every shape, looking down on it
// at 30 degrees from the side of the point (2r, 0, 0): straight +X for a shape on the origin.
TEST(Framing, TheWholeViewSphereFitsFromAbove) {
    const struct {
        orvix::D3DVECTOR centro;
        float radio;
        QSize pixels;
    } cases[] = {{{0, 0, 0}, 5, {153, 129}},
                 {{3, -2, 40}, 42, {153, 129}},
                 {{3, -2, 40}, 42, {400, 150}},
                 {{-1, 4, -40}, 42, {120, 300}}};
    for (const auto& [centro, radio, pixels] : cases) {
        const visor3d::Camara c = visor3d::encuadre(centro, radio, pixels);
        const orvix::D3DVECTOR ojo = c.ojo();
        const float toX = ojo.x - centro.x, toZ = ojo.z - centro.z;
        const float sideX = 2 * radio - centro.x, sideZ = -centro.z;
        EXPECT_NEAR(toX * sideZ - toZ * sideX, 0, 1e-2) << pixels.width(); // that side ...
        EXPECT_GT(toX * sideX + toZ * sideZ, 0);                           // ... not the other
        EXPECT_NEAR(std::atan2(ojo.y - centro.y, std::hypot(toX, toZ)), 0.5236, 1e-3);

        const orvix::D3DMATRIX view = orvix::D3DXMatrixLookAtLH(ojo, centro, {0, 1, 0});
        const orvix::D3DMATRIX projection = orvix::D3DXMatrixPerspectiveFovLH(
            visor3d::campo, float(pixels.height()) / float(pixels.width()), 1, 1000);
        float reach = 0; // how far the sphere's outline comes towards the narrower edge
        for (int i = 0; i < 24; ++i)
            for (int j = 0; j <= 12; ++j) {
                const float a = float(i) * 0.2618f, b = float(j) * 0.2618f - 1.5708f;
                const orvix::D3DVECTOR p{centro.x + radio * std::cos(b) * std::cos(a),
                                         centro.y + radio * std::sin(b),
                                         centro.z + radio * std::cos(b) * std::sin(a)};
                const orvix::D3DVECTOR s = orvix::D3DXVec3TransformCoord(p, view * projection);
                EXPECT_LE(std::abs(s.x), 1.0f) << pixels.width() << " " << i << " " << j;
                EXPECT_LE(std::abs(s.y), 1.0f) << pixels.width() << " " << i << " " << j;
                reach = std::max({reach, std::abs(s.x), std::abs(s.y)});
            }
        EXPECT_GT(reach, 0.85f) << pixels.width(); // fits, but not lost in the middle
    }
}

// Every real shape is seen whole at its first frame, and not as a sliver: flat track pieces
// and embankments included.
TEST_F(Preview, RealShapesAreSeenWholeAtTheFirstFrame) {
    QDir real(QStringLiteral(KESTRIN_REALDATA "/shapes"));
    if (!real.exists()) GTEST_SKIP() << "no real data";
    std::vector<std::pair<QString, QString>> shapes;
    for (const QString& name : real.entryList({QStringLiteral("*.s")}, QDir::Files))
        shapes.emplace_back(name, real.filePath(name));
    openRoute(shapes);
    const QSize size = window->sfCanvas1->pixelSize();
    for (const auto& [name, file] : shapes) {
        clickRow(*window, name);
        const QRect box = drawnBox(*window);
        // It fills much of the view one way or the other (a long straight track is long and
        // thin from the side) ...
        EXPECT_GT(
            std::max(double(box.width()) / size.width(), double(box.height()) / size.height()), 0.4)
            << name.toStdString();
        EXPECT_GT(box.height(), 8) << name.toStdString();
        // ... and nothing runs off its edges.
        EXPECT_TRUE(QRect(QPoint(1, 1), size - QSize(2, 2)).contains(box)) << name.toStdString();
    }
}

TEST(LevelOfDetail, FollowsTheDistanceAsTheSimulatorChoosesIt) {
    if (!QFile::exists(fourLevels)) GTEST_SKIP() << "no real data";
    orvix::sfModel model;
    model.setFileName(fourLevels); // distances 200, 500, 800, 2000
    ASSERT_EQ(model.numLODs(), 4);
    const std::pair<float, int> cases[] = {{0, 1},   {200, 1}, {201, 2},  {500, 2},
                                           {650, 3}, {801, 4}, {2000, 4}, {9000, 4}};
    for (auto [distance, level] : cases)
        EXPECT_EQ(visor3d::nivel(model, distance), level) << distance;
    EXPECT_EQ(visor3d::nivel(orvix::sfModel(), 10), 1); // a shape without levels
}

TEST_F(Preview, MouseTurnsAndZoomsAndADoubleClickFramesAgain) {
    if (!QFile::exists(fourLevels)) GTEST_SKIP() << "no real data";
    openRoute({{"DK10f.s", fourLevels}});
    clickRow(*window, QStringLiteral("DK10f.s"));
    orvix::sfCanvas& canvas = *window->sfCanvas1;
    visor3d::Visor& v = visor(*window);
    const visor3d::Camara framed = v.camara();
    EXPECT_EQ(v.nivelmostrado(), 1);
    const QImage first = frontFrame(*window);

    // Drag: the camera circles the centre at the same distance, and a new frame shows it.
    const QPoint from = canvas.rect().center();
    QTest::mousePress(&canvas, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(60, 20)),
                     canvas.mapToGlobal(QPointF(from + QPoint(60, 20))), Qt::NoButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(&canvas, &move);
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, from + QPoint(60, 20));
    settle();
    EXPECT_NEAR(v.camara().rumbo, framed.rumbo - 0.6f, 1e-4);
    EXPECT_NEAR(v.camara().altura, framed.altura + 0.2f, 1e-4);
    EXPECT_FLOAT_EQ(v.camara().distancia, framed.distancia);
    EXPECT_NE(frontFrame(*window), first);

    // The wheel backs away until the lower levels show.
    for (int i = 0; i < 40; ++i) {
        QWheelEvent wheel(QPointF(from), canvas.mapToGlobal(QPointF(from)), {}, {0, -120},
                          Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&canvas, &wheel);
        settle();
    }
    EXPECT_GT(v.camara().distancia, 800);
    EXPECT_EQ(v.nivelmostrado(), 4);

    QTest::mouseDClick(&canvas, Qt::LeftButton, {}, from);
    settle();
    EXPECT_FLOAT_EQ(v.camara().distancia, framed.distancia);
    EXPECT_FLOAT_EQ(v.camara().rumbo, framed.rumbo);
    EXPECT_EQ(v.nivelmostrado(), 1);
    EXPECT_EQ(frontFrame(*window), first);
}

TEST_F(Preview, TheViewportGrowsWithTheWindowAndIsDrawnAtItsSize) {
    if (!QFile::exists(embankment)) GTEST_SKIP() << "no real data";
    openRoute({{"NR_Emb_a1t10mStrt.s", embankment}});
    clickRow(*window, QStringLiteral("NR_Emb_a1t10mStrt.s"));
    const QSize list = window->Frame1->size(), panel = window->Frame4->size();
    const QSize viewport = window->sfCanvas1->size();

    window->resize(window->size() + QSize(400, 300));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return window->sfCanvas1->width() > viewport.width() + 300; }));
    settle();
    EXPECT_GT(window->sfCanvas1->height(), viewport.height() + 200);
    EXPECT_EQ(window->Frame1->width(), list.width());
    EXPECT_EQ(window->Frame4->size(), panel);
    // Drawn again at the new size, the whole shape in view.
    EXPECT_EQ(window->sfCanvas1->d3dd()->backBufferSize(), window->sfCanvas1->pixelSize());
    const QRect box = drawnBox(*window);
    EXPECT_GT(box.height(), window->sfCanvas1->pixelSize().height() / 5);
}

// Keys pressed through the X server, as a user's arrive: the toolkit takes them as input
// from the window system, the kind a handler that lets events through could take in before
// it is done.
class ServerKeys {
public:
    ServerKeys() {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        display_ = x11 ? x11->display() : nullptr;
        // Never unloaded: the extension leaves a hook on the display, called when it closes.
        xtst_ = dlopen("libXtst.so.6", RTLD_NOW | RTLD_NODELETE);
        xlib_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_NODELETE);
        if (xtst_) fake_ = reinterpret_cast<Fake>(dlsym(xtst_, "XTestFakeKeyEvent"));
        if (xlib_) {
            keycode_ = reinterpret_cast<Keycode>(dlsym(xlib_, "XKeysymToKeycode"));
            sync_ = reinterpret_cast<Sync>(dlsym(xlib_, "XSync"));
        }
    }
    bool usable() const { return display_ && fake_ && keycode_ && sync_; }
    void press(unsigned long keysym, int times) {
        const unsigned char code = keycode_(display_, keysym);
        for (int i = 0; i < times; ++i) {
            fake_(display_, code, 1, 0);
            fake_(display_, code, 0, 0);
        }
        sync_(display_, 0);
    }

private:
    using Fake = int (*)(Display*, unsigned, int, unsigned long);
    using Keycode = unsigned char (*)(Display*, unsigned long);
    using Sync = int (*)(Display*, int);
    Display* display_ = nullptr;
    void* xtst_ = nullptr;
    void* xlib_ = nullptr;
    Fake fake_ = nullptr;
    Keycode keycode_ = nullptr;
    Sync sync_ = nullptr;
};

TEST_F(Preview, AKeyBurstLeavesListPanelAndPreviewOnTheSameRow) {
    if (!QFile::exists(fourLevels)) GTEST_SKIP() << "no real data";
    ServerKeys keys;
    if (!keys.usable()) GTEST_SKIP() << "no X server to press keys on";
    std::vector<std::pair<QString, QString>> shapes;
    for (int i = 0; i < 12; ++i)
        shapes.emplace_back(QStringLiteral("obj%1.s").arg(i, 2, 10, QLatin1Char('0')), fourLevels);
    openRoute(shapes);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    clickRow(*window, QStringLiteral("obj00.s"));
    window->objetos->setFocus();

    keys.press(0xFF54 /* Down */, 9);
    // Until the server's keys have all been taken in and nothing is left to do.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->objetos->currentRow() == 9; }));
    settle();

    const QString highlighted = window->objetos->currentItem()->text();
    EXPECT_EQ(highlighted, u"obj09.s");
    ASSERT_EQ(window->objetos->selectedItems().size(), 1);
    EXPECT_EQ(window->objetos->selectedItems().first()->text(), highlighted);
    EXPECT_EQ(window->Frame4->archivo->text(), highlighted);
    EXPECT_EQ(visor(*window).modelo()->fileName(), window->rutaforma(highlighted));

    // And the panel's button acts on that row.
    choose(window->Frame4->tipo, QStringLiteral("Hazard"));
    click(window->Command3);
    EXPECT_EQ(rowsNamed(highlighted).front().tipo, u"Hazard");
    EXPECT_EQ(rowsNamed(QStringLiteral("obj00.s")).front().tipo, u"Static");
}

} // namespace
} // namespace kestrin::test
