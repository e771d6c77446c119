#include "ui/visor3d.h"

#include "ui/twips.h"

#include <QCoreApplication>
#include <numbers>
#include <orvix/d3dx.h>
#include <orvix/sfCanvas.h>
#include <orvix/sfModel.h>

namespace kestrin::visor3d {

namespace {

// The values the main window stores for its viewport: grey background, no redraw of its
// own, no fog, no sky image, no screenshot folder, time and latitude 0, the form's font.
orvix::MemoryPropertyBag designValues() {
    orvix::MemoryPropertyBag bag;
    bag.values = {
        {QStringLiteral("BackColor"), 0x00C0C0C0u}, // RGB(192, 192, 192) as the host writes it
        {QStringLiteral("AutoRedraw"), false},
        {QStringLiteral("fogFactor"), 0.0},
        {QStringLiteral("skyTexture"), QString()},
        {QStringLiteral("screenshotLocation"), QString()},
        {QStringLiteral("Time"), 0},
        {QStringLiteral("Latitude"), 0},
        {QStringLiteral("Font"), QStringLiteral("MS Sans Serif,8.25")},
    };
    return bag;
}

void pintarmodelo(orvix::sfCanvas& lienzo, orvix::sfModel& modelo, int lod) {
    if (!lienzo.beginScene()) return; // the device cannot draw now: the frame is skipped
    modelo.showModel(lod, -1);
    lienzo.endScene();
}

} // namespace

orvix::sfCanvas* crear(QWidget* marco) {
    auto* lienzo = new orvix::sfCanvas(marco);
    lienzo->setObjectName(QStringLiteral("sfCanvas1"));
    lienzo->setGeometry(twips(120, 240, 2295, 1935));
    orvix::MemoryPropertyBag bag = designValues();
    lienzo->ReadProperties(bag);
    return lienzo;
}

void vermodelo(orvix::sfCanvas& lienzo, std::unique_ptr<orvix::sfModel>& modelo,
               const QString& rutaforma, const Escena& escena) {
    lienzo.Startup();
    lienzo.initDefaults();
    lienzo.setTime(escena.time);
    lienzo.setLatitude(escena.latitude);

    modelo = std::make_unique<orvix::sfModel>(); // the previous model goes now
    modelo->setD3dd(lienzo.d3dd());
    modelo->setTextureSearchPath(QStringLiteral("..\\textures\\"));
    modelo->setFileName(rutaforma);

    // Half a turn about the vertical axis: X and Z change sign, Y stays.
    const orvix::D3DMATRIX mundo =
        orvix::D3DXMatrixRotationY(std::numbers::pi_v<float>) * orvix::identityMatrix();
    modelo->setMatrix(mundo);

    float x = 0, y = 0, z = 0, r = 0;
    modelo->getSphere(x, y, z, r);
    // The eye stands at twice the radius along X, not offset by the centre. It looks at the
    // centre where the half turn has put it: the file's own centre lies on the other side of
    // the axis, and a shape that is not centred on the origin would be out of view.
    const orvix::D3DVECTOR centro = orvix::D3DXVec3TransformCoord({x, y, z}, mundo);
    lienzo.setCamera(2 * r, 2, 0, centro.x, centro.y, centro.z, 0, 1, 0);

    QCoreApplication::processEvents(); // let the list repaint before the frame is drawn
    pintarmodelo(lienzo, *modelo, escena.lod);
}

} // namespace kestrin::visor3d
