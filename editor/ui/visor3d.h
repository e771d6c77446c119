#pragma once

// The preview: the viewport inside the frame " Visor 3D " and what each selection shows in
// it. The editor draws nothing itself; it drives the library's canvas and shape model.

#include <QObject>
#include <QPointF>
#include <QSize>
#include <QString>
#include <memory>
#include <orvix/d3dtypes.h>

class QWidget;

namespace orvix {
class sfCanvas;
class sfModel;
} // namespace orvix

namespace kestrin::visor3d {

// Puts the viewport `sfCanvas1` into its frame with the values the main window stores for
// it, and returns it. The one place that creates it.
orvix::sfCanvas* crear(QWidget* marco);

// The scene each selection starts from; kestrin-cli render may ask for another.
struct Escena {
    int lod = 0; // 0: the level the simulator draws at the camera's distance
    int time = 600;
    int latitude = 55;
};

// Where the camera stands: on a sphere around the centre of the shape's view sphere, looking
// at that centre with +Y up.
struct Camara {
    orvix::D3DVECTOR centro;
    float radio = 1;     // of the view sphere
    float distancia = 1; // from the eye to the centre
    float rumbo = 0;     // about the vertical axis, radians; 0 is the +X side
    float altura = 0;    // above the horizontal, radians
    orvix::D3DVECTOR ojo() const;
};

// The field of view of the preview (vertically), radians.
inline constexpr float campo = 0.7853982f;

// The view each selection starts from: looking down at 30 degrees on the centre from the
// side of the point twice the radius out along +X (straight +X for a shape centred on the
// origin), just far enough that the whole sphere fits a viewport of `pixels`.
Camara encuadre(const orvix::D3DVECTOR& centro, float radio, QSize pixels);

// The level of detail (from 1) the simulator draws for an object `distancia` away: the first
// whose distance reaches that far, the last one beyond them all; 1 for a shape without levels.
int nivel(const orvix::sfModel& modelo, float distancia);

// Loads the shape into a new preview model (replacing `modelo`), turns it half round, frames
// it and draws one frame. A shape that cannot be read draws nothing; what went wrong is in
// the model's info.
void vermodelo(orvix::sfCanvas& lienzo, std::unique_ptr<orvix::sfModel>& modelo,
               const QString& rutaforma, const Escena& escena = {});

// The main window's preview: the shown model and its camera. Dragging with the left button
// turns the camera round the view sphere's centre, the wheel brings it nearer or farther, a
// double click goes back to the framing. Frames are drawn when something changed, never in a
// loop, and the level of detail follows the distance.
class Visor : public QObject {
    Q_OBJECT
public:
    explicit Visor(orvix::sfCanvas& lienzo);
    ~Visor() override;

    // Shows a shape: loads it, frames it and draws it at once.
    void vermodelo(const QString& rutaforma);
    // Shows nothing: the model goes and the viewport shows its background.
    void vaciar();

    const orvix::sfModel* modelo() const { return modelo_.get(); }
    const Camara& camara() const { return camara_; }
    // The level of detail of the last frame (from 1); 0 before any.
    int nivelmostrado() const { return nivel_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pintar();
    void pintarluego(); // once control is back in the event loop, however often asked
    void ajustartamano();
    void arrastrar(QPointF hasta);
    void acercar(double pasos);

    orvix::sfCanvas& lienzo_;
    std::unique_ptr<orvix::sfModel> modelo_;
    Camara camara_;
    Camara inicial_;
    bool movida_ = false; // the user has turned or zoomed since the framing
    float lejos_ = 1;     // the farthest the wheel takes the camera
    int nivel_ = 0;
    bool arrastrando_ = false;
    QPointF desde_;
    bool pendiente_ = false;
};

} // namespace kestrin::visor3d
