#pragma once

// The preview: the viewport inside the frame "Visor 3D" and what each selection shows in it.

#include <QString>

class QWidget;

namespace kestrin::visor3d {

// Puts the viewport `sfCanvas1` into its frame and returns it. The one place that creates it.
QWidget* crear(QWidget* marco);

// Shows the shape file in the viewport.
void vermodelo(QWidget* lienzo, const QString& rutaforma);

} // namespace kestrin::visor3d
