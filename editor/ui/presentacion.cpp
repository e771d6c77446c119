/*
 * Shows a splash dialog: a painted picture, the program name in a doubled bold font and a
 * subtitle, stacked in a vertical layout. A single-shot timer started in the constructor accepts
 * the dialog two seconds later, so an exec() on it returns without user input.
 */
#include "ui/presentacion.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrin {

namespace {

// A small drawn picture: a track running into the distance under a sky.
QPixmap picture() {
    QPixmap pm(360, 140);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 90);
    sky.setColorAt(0, QColor(70, 110, 170));
    sky.setColorAt(1, QColor(190, 210, 230));
    p.fillRect(0, 0, 360, 90, sky);
    p.fillRect(0, 90, 360, 50, QColor(90, 120, 70));
    p.setPen(QPen(QColor(60, 50, 40), 3));
    // The two rails converge from x 150 and 210 at the bottom edge toward 178 and 182 at the
    // horizon line y 90.
    p.drawLine(150, 140, 178, 90);
    p.drawLine(210, 140, 182, 90);
    p.setPen(QPen(QColor(110, 90, 60), 2));
    for (int y = 95; y < 140; y += 9) {
        // The sleeper half-width grows linearly with distance below the horizon: at y 95 it is 4 +
        // 5*30/50 = 7, spanning x 173 to 187; at the last row, y 131, it is 4 + 41*30/50 = 28.
        const int half = 4 + (y - 90) * 30 / 50;
        p.drawLine(180 - half, y, 180 + half, y);
    }
    return pm;
}

} // namespace

presentacion::presentacion(QWidget* parent) : QDialog(parent, Qt::SplashScreen) {
    setObjectName(QStringLiteral("presentacion"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(picture());
    auto* title = new QLabel(QStringLiteral("Kestrin 1.0"), this);
    title->setObjectName(QStringLiteral("Label1"));
    QFont f = title->font();
    f.setPointSize(f.pointSize() * 2);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    auto* subtitle =
        new QLabel(QStringLiteral("Editor de archivos REF de Microsoft Train Simulator"), this);
    subtitle->setAlignment(Qt::AlignCenter);
    layout->addWidget(image);
    layout->addWidget(title);
    layout->addWidget(subtitle);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Single shot, 2000 ms: the dialog is accepted once, two seconds after construction.
    Timer1->setInterval(2000);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &QDialog::accept);
    Timer1->start();
}

} // namespace kestrin
