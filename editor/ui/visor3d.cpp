#include "ui/visor3d.h"

#include "ui/twips.h"

#include <QFrame>

namespace kestrin::visor3d {

QWidget* crear(QWidget* marco) {
    // Until the library's canvas takes its place: an empty panel of the canvas's size and
    // back colour.
    auto* lienzo = new QFrame(marco);
    lienzo->setObjectName(QStringLiteral("sfCanvas1"));
    lienzo->setGeometry(twips(120, 240, 2295, 1935));
    lienzo->setFrameShape(QFrame::StyledPanel);
    lienzo->setAutoFillBackground(true);
    QPalette p = lienzo->palette();
    p.setColor(QPalette::Window, QColor(192, 192, 192));
    lienzo->setPalette(p);
    return lienzo;
}

void vermodelo(QWidget*, const QString&) {}

} // namespace kestrin::visor3d
