/*
 * Builds three sunken label panels as permanent widgets of the bar and keeps pointers to them, so
 * that panel and setPanel can read and write them by index from 1.
 */
#include "ui/barraestado.h"

#include <QLabel>

namespace kestrin {

BarraEstado::BarraEstado(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("barraestado"));
    setSizeGripEnabled(false);
    // Room at the right, so that the last panel's frame is not lost under the window's edge.
    setContentsMargins(0, 0, 6, 0);
    const char* tips[] = {"ruta archivo REF cargado", "numero de lineas", "numero objetos"};
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("panel%1").arg(i + 1));
        l->setToolTip(QString::fromUtf8(tips[i]));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        if (i == 0) {
            l->setMinimumWidth(120);
            // A stretch of 1 gives the first panel all the width beyond its 120-pixel minimum,
            // while the other two stay fixed at 110.
            addPermanentWidget(l, 1);
        } else {
            l->setFixedWidth(110);
            addPermanentWidget(l);
        }
        panels_[size_t(i)] = l;
    }
    panels_[0]->setText(QStringLiteral("Debe abrir un archivo REF"));
}

QString BarraEstado::panel(int index) const {
    // at() throws std::out_of_range for an index outside 1 to 3; 0 wraps to a huge size_t and
    // throws too.
    return panels_.at(size_t(index - 1))->text();
}

void BarraEstado::setPanel(int index, const QString& text) {
    panels_.at(size_t(index - 1))->setText(text);
}

} // namespace kestrin
