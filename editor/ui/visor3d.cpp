#include "ui/visor3d.h"

#include "ui/twips.h"

#include <orvix/sfCanvas.h>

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

} // namespace

QWidget* crear(QWidget* marco) {
    auto* lienzo = new orvix::sfCanvas(marco);
    lienzo->setObjectName(QStringLiteral("sfCanvas1"));
    lienzo->setGeometry(twips(120, 240, 2295, 1935));
    orvix::MemoryPropertyBag bag = designValues();
    lienzo->ReadProperties(bag);
    return lienzo;
}

void vermodelo(QWidget*, const QString&) {}

} // namespace kestrin::visor3d
