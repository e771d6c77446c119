#include "ui/visor3d.h"

#include "core/shapecheck.h"
#include "ui/twips.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <orvix/d3dx.h>
#include <orvix/sfCanvas.h>
#include <orvix/sfModel.h>

namespace kestrin::visor3d {

namespace {

constexpr float pi = std::numbers::pi_v<float>;
constexpr float mirada = pi / 6; // the framing looks down at 30 degrees
constexpr float holgura = 1.05f; // room around the view sphere in the framing
constexpr float radianesPorPixel = 0.01f;
constexpr float alturaMaxima = pi / 2 - 0.02f; // short of straight up, where +Y up breaks
constexpr double acercamientoPorPaso = 0.85;   // one wheel notch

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

float longitud(const orvix::D3DVECTOR& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Half a turn about the vertical axis: X and Z change sign, Y stays.
const orvix::D3DMATRIX& mediaVuelta() {
    static const orvix::D3DMATRIX m =
        orvix::D3DXMatrixRotationY(std::numbers::pi_v<float>) * orvix::identityMatrix();
    return m;
}

struct Esfera {
    orvix::D3DVECTOR centro;
    float radio = 0;
};

// The sphere the framing holds: the model's view sphere, grown where the shape's first level
// reaches out of it (files are not always right about it), where the half turn puts it. A
// shape without a view sphere is measured by its box alone.
Esfera esfera(const orvix::sfModel& modelo) {
    float x = 0, y = 0, z = 0, r = 0;
    modelo.getSphere(x, y, z, r);
    float lo[3] = {0, 0, 0}, hi[3] = {-1, -1, -1};
    const bool caja = modelo.getBoundingBox(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2], 0) == 0 &&
                      std::isfinite(lo[0] + lo[1] + lo[2] + hi[0] + hi[1] + hi[2]) &&
                      lo[0] <= hi[0] && lo[1] <= hi[1] && lo[2] <= hi[2];
    if (!(r > 0) || !std::isfinite(r)) {
        r = 0;
        if (caja)
            x = (lo[0] + hi[0]) / 2, y = (lo[1] + hi[1]) / 2, z = (lo[2] + hi[2]) / 2;
        else
            x = y = z = 0;
    }
    if (caja) {
        // The farthest corner of the box from the centre, axis by axis.
        const float dx = std::max(std::abs(lo[0] - x), std::abs(hi[0] - x));
        const float dy = std::max(std::abs(lo[1] - y), std::abs(hi[1] - y));
        const float dz = std::max(std::abs(lo[2] - z), std::abs(hi[2] - z));
        r = std::max(r, longitud({dx, dy, dz}));
    }
    return {orvix::D3DXVec3TransformCoord({x, y, z}, mediaVuelta()), r};
}

// The farthest the wheel takes the camera: a few framings away, and far enough that the
// last level of detail shows.
float alcance(const orvix::sfModel& modelo, float distancia) {
    float d = 4 * distancia;
    if (const int n = modelo.numLODs(); n > 1) d = std::max(d, 1.5f * modelo.lodRange(n - 1));
    return d;
}

// Loads the shape into a new model on the canvas's device, with the scene each selection
// starts from, and frames it.
Camara cargar(orvix::sfCanvas& lienzo, std::unique_ptr<orvix::sfModel>& modelo,
              const QString& rutaforma, const Escena& escena) {
    lienzo.Startup();
    lienzo.initDefaults();
    lienzo.setTime(escena.time);
    lienzo.setLatitude(escena.latitude);

    modelo = std::make_unique<orvix::sfModel>(); // the previous model goes now
    modelo->setD3dd(lienzo.d3dd());
    modelo->setTextureSearchPath(previewTextureSearchPath.toString());
    modelo->setFileName(rutaforma);
    modelo->setMatrix(mediaVuelta());

    const Esfera e = esfera(*modelo);
    return encuadre(e.centro, e.radio, lienzo.pixelSize());
}

// One frame. The near and far planes hold the view sphere with room to spare at any
// distance, so neither a small shape close up nor a large one far away is cut.
void dibujar(orvix::sfCanvas& lienzo, orvix::sfModel& modelo, const Camara& c, int lod) {
    const float margen = 2 * c.radio;
    lienzo.setViewParams(campo, std::max(c.distancia - margen, c.distancia / 200),
                         c.distancia + margen);
    const orvix::D3DVECTOR ojo = c.ojo();
    lienzo.setCamera(ojo.x, ojo.y, ojo.z, c.centro.x, c.centro.y, c.centro.z, 0, 1, 0);
    if (!lienzo.beginScene()) return; // the device cannot draw now: the frame is skipped
    modelo.showModel(lod, -1);
    lienzo.endScene();
}

// Lets the list repaint before the frame is drawn. Input waits for the selection to be
// shown: a key handled in here would select another row while this one is half shown.
void repintarpendiente() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

orvix::D3DVECTOR Camara::ojo() const {
    const float horizontal = distancia * std::cos(altura);
    return {centro.x + horizontal * std::cos(rumbo), centro.y + distancia * std::sin(altura),
            centro.z + horizontal * std::sin(rumbo)};
}

Camara encuadre(const orvix::D3DVECTOR& centro, float radio, QSize pixels) {
    Camara c;
    c.centro = centro;
    c.radio = radio > 0 && std::isfinite(radio) ? radio : 1.0f;
    // The sphere fits when its angular radius is the narrower half of the field: the
    // vertical one, or the horizontal one of a viewport taller than wide.
    const float ancho = float(std::max(1, pixels.width()));
    const float alto = float(std::max(1, pixels.height()));
    const float mitad = std::atan(std::tan(campo / 2) * std::min(1.0f, ancho / alto));
    c.distancia = holgura * c.radio / std::sin(mitad);
    // Seen from the side the preview has always shown it: towards the point twice the radius
    // out along +X from the origin, which for a shape centred on the origin is straight +X.
    c.rumbo = std::atan2(-centro.z, 2 * c.radio - centro.x);
    c.altura = mirada;
    return c;
}

int nivel(const orvix::sfModel& modelo, float distancia) {
    const int n = modelo.numLODs();
    for (int i = 1; i <= n; ++i)
        if (distancia <= modelo.lodRange(i)) return i;
    return std::max(n, 1);
}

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
    const Camara camara = cargar(lienzo, modelo, rutaforma, escena);
    repintarpendiente();
    dibujar(lienzo, *modelo, camara,
            escena.lod > 0 ? escena.lod : nivel(*modelo, longitud(camara.ojo())));
}

// --- Visor -----------------------------------------------------------------------------------

Visor::Visor(orvix::sfCanvas& lienzo) : QObject(&lienzo), lienzo_(lienzo) {
    connect(&lienzo, &orvix::sfCanvas::MouseDown, this,
            [this](short button, short, float x, float y) {
                arrastrando_ = button == 1 && modelo_;
                desde_ = {x, y};
            });
    connect(&lienzo, &orvix::sfCanvas::MouseMove, this,
            [this](short buttons, short, float x, float y) {
                if (arrastrando_ && (buttons & 1)) arrastrar({x, y});
            });
    connect(&lienzo, &orvix::sfCanvas::MouseUp, this, [this](short button, short, float, float) {
        if (button == 1) arrastrando_ = false;
    });
    connect(&lienzo, &orvix::sfCanvas::DblClick, this, [this] {
        if (!modelo_) return;
        camara_ = inicial_;
        movida_ = false;
        pintarluego();
    });
    connect(&lienzo, &orvix::sfCanvas::Resize, this, [this] {
        if (modelo_) pintarluego();
    });
    lienzo.installEventFilter(this); // the canvas raises no event for the wheel
}

Visor::~Visor() = default;

void Visor::vermodelo(const QString& rutaforma) {
    inicial_ = cargar(lienzo_, modelo_, rutaforma, {});
    camara_ = inicial_;
    movida_ = false;
    arrastrando_ = false;
    lejos_ = alcance(*modelo_, inicial_.distancia);
    repintarpendiente();
    pintar();
}

void Visor::vaciar() {
    modelo_.reset();
    nivel_ = 0;
    arrastrando_ = false;
    if (lienzo_.d3dd() && lienzo_.beginScene()) lienzo_.endScene(); // the background alone
}

void Visor::pintar() {
    if (!modelo_) return;
    ajustartamano();
    nivel_ = nivel(*modelo_, longitud(camara_.ojo()));
    dibujar(lienzo_, *modelo_, camara_, nivel_);
}

void Visor::pintarluego() {
    if (pendiente_) return;
    pendiente_ = true;
    QTimer::singleShot(0, this, [this] {
        pendiente_ = false;
        pintar();
    });
}

// The device follows the viewport's size: bringing it there resets it, so the scene's
// states are set again and the model records its own anew. A view the user has not moved
// is framed again for the viewport's new shape.
void Visor::ajustartamano() {
    const auto& device = lienzo_.d3dd();
    const QSize pixels = lienzo_.pixelSize();
    if (!device || device->backBufferSize() == pixels.expandedTo({1, 1})) return;
    lienzo_.Windowed();
    lienzo_.initDefaults();
    if (modelo_) modelo_->ResetState();
    inicial_ = encuadre(inicial_.centro, inicial_.radio, pixels);
    if (!movida_) camara_ = inicial_;
}

void Visor::arrastrar(QPointF hasta) {
    const QPointF paso = hasta - desde_;
    desde_ = hasta;
    // The shape follows the hand: dragging right brings its right side forward, dragging
    // down shows more of its top.
    camara_.rumbo -= float(paso.x()) * radianesPorPixel;
    camara_.altura = std::clamp(camara_.altura + float(paso.y()) * radianesPorPixel, -alturaMaxima,
                                alturaMaxima);
    movida_ = true;
    pintarluego();
}

void Visor::acercar(double pasos) {
    const float cerca = inicial_.distancia / 20;
    camara_.distancia =
        std::clamp(float(camara_.distancia * std::pow(acercamientoPorPaso, pasos)), cerca, lejos_);
    movida_ = true;
    pintarluego();
}

bool Visor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &lienzo_ && event->type() == QEvent::Wheel) {
        if (modelo_) acercar(static_cast<QWheelEvent*>(event)->angleDelta().y() / 120.0);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kestrin::visor3d
