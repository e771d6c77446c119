#pragma once

// The preview: the viewport inside the frame " Visor 3D " and what each selection shows in
// it. The editor draws nothing itself; it drives the library's canvas and shape model.

#include <QString>
#include <memory>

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
    int lod = 1;
    int time = 600;
    int latitude = 55;
};

// Loads the shape into a new preview model (replacing `modelo`), turns it half round, aims
// the camera at its view sphere and draws one frame. A shape that cannot be read draws
// nothing; what went wrong is in the model's info.
void vermodelo(orvix::sfCanvas& lienzo, std::unique_ptr<orvix::sfModel>& modelo,
               const QString& rutaforma, const Escena& escena = {});

} // namespace kestrin::visor3d
