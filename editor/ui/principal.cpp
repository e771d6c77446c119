// The main window's controls, menus and states, and the progress that loading and saving
// report. The flows live in principal_flujos.cpp, the detail panel in principal_detalle.cpp.

#include "ui/principal.h"

#include "ui/barraestado.h"
#include "ui/buscar.h"
#include "ui/camposobjeto.h"
#include "ui/clasesusadas.h"
#include "ui/comparar.h"
#include "ui/exportar.h"
#include "ui/importar.h"
#include "ui/masivo.h"
#include "ui/twips.h"
#include "ui/visor3d.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <orvix/sfCanvas.h>

namespace kestrin {

namespace {

QGroupBox* frame(QWidget* parent, const char* name, const QString& title, QSize size) {
    auto* f = new QGroupBox(title, parent);
    f->setObjectName(QLatin1StringView(name));
    // An invalid size, such as the default QSize(), leaves the frame free for the layout to size.
    if (size.isValid()) f->setFixedSize(size);
    return f;
}

QAction* entry(QMenu* menu, const char* name, const QString& caption,
               const QKeySequence& shortcut = {}) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QLatin1StringView(name));
    a->setShortcut(shortcut);
    return a;
}

QAction* separator(QMenu* menu, const char* name) {
    QAction* a = menu->addSeparator();
    a->setObjectName(QLatin1StringView(name));
    return a;
}

} // namespace

// The order of calls matters: crearcontroles creates the status bar and crearmenus the menu
// actions, and sinarchivo writes to the status bar and disables the menus.
principal::principal(Dialogs& dialogs, ProgramStarter& starter, QString catalogue, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs), starter_(starter), catalogue_(std::move(catalogue)) {
    setObjectName(QStringLiteral("principal"));
    setWindowTitle(QStringLiteral("Kestrin 1.0"));
    setAcceptDrops(true); // a REF file dropped on the window opens (principal_flujos.cpp)
    crearcontroles();
    crearmenus();
    sinarchivo();
    resize(std::max(width(), 920), std::max(height(), 520)); // room for the object names
}

principal::~principal() = default;

void principal::crearcontroles() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* row = new QHBoxLayout(central);
    // Margins and spacing are given in twips and turned into pixels by px.
    row->setContentsMargins(px(120), px(120), px(120), px(120));
    row->setSpacing(px(105));

    Frame1 = frame(central, "Frame1", QStringLiteral("Objetos"), {});
    Frame1->setMinimumWidth(px(2775));
    Frame1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    objetos = new QListWidget(Frame1);
    objetos->setObjectName(QStringLiteral("objetos"));
    objetos->setUniformItemSizes(true); // thousands of names
    (new QVBoxLayout(Frame1))->addWidget(objetos);
    row->addWidget(Frame1);

    // The detail panel starts disabled, with its fixed lists already filled, so nothing can be
    // edited before an object is shown.
    Frame4 = new camposobjeto(camposobjeto::Uso::detalle, central);
    Frame4->setFixedSize(px(5055), px(4815));
    Frame4->llenarlistas();
    Frame4->setEnabled(false);
    const camposobjeto& d = *Frame4;
    // This tab chain runs from the shadow field to the collision check box, the reverse of the
    // insert dialog's.
    QWidget* order[] = {d.sombra,     d.archivo,     d.descripcion,    d.clase,
                        d.tipo,       d.alineacion,  d.surtidor,       d.animacion,
                        d.nodirlight, d.storematrix, d.tunnelentrance, d.ocolisionable};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    row->addWidget(Frame4, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(px(105));
    // The preview takes the room a larger window gives; the list and panel keep their sizes.
    Frame3 = frame(central, "Frame3", QStringLiteral(" Visor 3D "), {});
    Frame3->setMinimumSize(px(2535), px(2295));
    Frame3->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    sfCanvas1 = visor3d::crear(Frame3);
    auto* visor = new QVBoxLayout(Frame3);
    visor->setContentsMargins(px(120), px(240), px(120), px(120));
    visor->addWidget(sfCanvas1);
    // visor_ wraps the canvas just placed in the preview frame.
    visor_ = new visor3d::Visor(*sfCanvas1);
    column->addWidget(Frame3, 1);

    Frame5 = frame(central, "Frame5", QStringLiteral(" Opciones "), {px(2535), px(1695)});
    Picture1 = new QWidget(Frame5);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(twips(120, 240, 2295, 1335));
    // The buttons share one width and stand 480 twips apart, from 0 down to 960.
    const auto button = [this](const char* name, const QString& caption, int top) {
        auto* b = new QPushButton(caption, Picture1);
        b->setObjectName(QLatin1StringView(name));
        b->setGeometry(twips(0, top, 2295, 375));
        return b;
    };
    Command3 = button("Command3", QStringLiteral("&Guardar Cambios"), 0);
    Command2 = button("Command2", QStringLiteral("&Eliminar Objeto del REF"), 480);
    Command1 = button("Command1", QStringLiteral("&Ver Objeto en Lunetta"), 960);
    // The options buttons start disabled along with their frame.
    Frame5->setEnabled(false);
    column->addWidget(Frame5);

    Frame2 = frame(central, "Frame2", QStringLiteral("Estado"), {px(2535), px(675)});
    progreso = new QProgressBar(Frame2);
    progreso->setObjectName(QStringLiteral("progreso"));
    progreso->setGeometry(twips(120, 300, 2295, 255));
    // The bar ends with range 0 to 100 and value 0, so it starts empty rather than showing Qt's
    // busy indicator, which a 0 to 0 range gives.
    progreso->setRange(0, 0);
    progreso->setMaximum(100);
    progreso->setValue(0);
    progreso->setTextVisible(false);
    column->addWidget(Frame2);
    row->addLayout(column, 1);

    barraestado = new BarraEstado(this);
    setStatusBar(barraestado);

    // An entry is shown when the user selects it, by mouse or by keys; a click on the entry
    // that is already selected shows it again. The list taking the focus only marks an entry
    // as current without selecting it: that shows nothing. Each press starts by assuming no
    // change, so a change made earlier from the keyboard does not swallow the next click.
    objetos->viewport()->installEventFilter(this);
    // Setting rowJustChanged_ here stops the click that follows the same press from showing the
    // entry a second time.
    connect(objetos, &QListWidget::itemSelectionChanged, this, [this] {
        rowJustChanged_ = true;
        const QList<QListWidgetItem*> chosen = objetos->selectedItems();
        if (chosen.isEmpty())
            sinseleccion();
        else
            seleccion(objetos->row(chosen.first()));
    });
    // Clicking row 3 while row 5 is selected: the press clears the flag, the selection change sets
    // it and shows row 3, and this click sees it set and skips. Clicking row 3 again: no selection
    // change, the flag stays clear, and row 3 is shown again.
    connect(objetos, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (!rowJustChanged_ && item->isSelected()) seleccion(objetos->row(item));
    });
    connect(Command3, &QPushButton::clicked, this, &principal::guardarcambios);
    connect(Command2, &QPushButton::clicked, this, &principal::eliminarobjeto);
    connect(Command1, &QPushButton::clicked, this, &principal::verenlunetta);
}

void principal::crearmenus() {
    QMenuBar* bar = menuBar();
    mnuarchivo = bar->addMenu(QStringLiteral("&Archivo"));
    mnuarchivo->setObjectName(QStringLiteral("mnuarchivo"));
    mnuabrirref = entry(mnuarchivo, "mnuabrirref", QStringLiteral("A&brir REF"));
    mnuguardar = entry(mnuarchivo, "mnuguardar", QStringLiteral("&Guardar REF"));
    mnuguardarcomo = entry(mnuarchivo, "mnuguardarcomo", QStringLiteral("Guardar &Como"));
    mnusalir = entry(mnuarchivo, "mnusalir", QStringLiteral("&Salir"));

    mnuinsertarsup = bar->addMenu(QStringLiteral("&Insertar"));
    mnuinsertarsup->setObjectName(QStringLiteral("mnuinsertarsup"));
    mnuinsertar =
        entry(mnuinsertarsup, "mnuinsertar", QStringLiteral("I&nsertar Objeto"), Qt::Key_F5);
    mnuinsertarmasivo =
        entry(mnuinsertarsup, "mnuinsertarmasivo", QStringLiteral("Insertar &Modo Masivo"));

    mnuherramientas = bar->addMenu(QStringLiteral("&Herramientas"));
    mnuherramientas->setObjectName(QStringLiteral("mnuherramientas"));
    mnubuscar = entry(mnuherramientas, "mnubuscar", QStringLiteral("&Buscar Objeto"), Qt::Key_F8);
    mnuimportar = entry(mnuherramientas, "mnuimportar", QStringLiteral("I&mportar Datos"));
    mnuexportar = entry(mnuherramientas, "mnuexportar", QStringLiteral("&Exportar Datos"));
    mnucomparar = entry(mnuherramientas, "mnucomparar", QStringLiteral("&Comparar Archivos"));
    mnuclases = entry(mnuherramientas, "mnuclases", QStringLiteral("&Clases Usadas"));

    mnuopciones = bar->addMenu(QStringLiteral("&Opciones"));
    mnuopciones->setObjectName(QStringLiteral("mnuopciones"));
    mnursv = entry(mnuopciones, "mnursv", QStringLiteral("Ruta Lunetta"));
    mnurutamsts = entry(mnuopciones, "mnurutamsts", QStringLiteral("Ruta MSTS"));

    mnuayudasup = bar->addMenu(QStringLiteral("A&yuda"));
    mnuayudasup->setObjectName(QStringLiteral("mnuayudasup"));
    mnuayuda = entry(mnuayudasup, "mnuayuda", QStringLiteral("&Ayuda"), Qt::Key_F1);
    espace1 = separator(mnuayudasup, "espace1");
    mnuweb = entry(mnuayudasup, "mnuweb", QStringLiteral("&Web Autor..."));
    mnucomunidad = entry(mnuayudasup, "mnucomunidad", QStringLiteral("Web C&omunidad..."));
    espace = separator(mnuayudasup, "espace");
    mnuacercade = entry(mnuayudasup, "mnuacercade", QStringLiteral("A&cerca de..."));

    connect(mnuabrirref, &QAction::triggered, this, &principal::abrirref);
    connect(mnuguardar, &QAction::triggered, this, &principal::guardarref);
    connect(mnuguardarcomo, &QAction::triggered, this, &principal::guardarcomo);
    connect(mnusalir, &QAction::triggered, this, &QWidget::close);
    connect(mnuinsertar, &QAction::triggered, this, &principal::insertarobjeto);
    connect(mnurutamsts, &QAction::triggered, this, &principal::rutamsts);
    connect(mnursv, &QAction::triggered, this, &principal::rutalunetta);
    connect(mnuayuda, &QAction::triggered, this, &principal::ayuda);
    connect(mnuweb, &QAction::triggered, this, &principal::webautor);
    connect(mnucomunidad, &QAction::triggered, this, &principal::webcomunidad);
    connect(mnuacercade, &QAction::triggered, this, &principal::acercade);
    // Dialogs of their own, each created afresh and shown modally.
    connect(mnuinsertarmasivo, &QAction::triggered, this, [this] { masivo(*this).exec(); });
    connect(mnubuscar, &QAction::triggered, this, [this] { buscar(*this).exec(); });
    connect(mnuimportar, &QAction::triggered, this, [this] { importardatos(*this); });
    connect(mnuclases, &QAction::triggered, this, [this] { clasesusadas(*this).exec(); });
    connect(mnuexportar, &QAction::triggered, this, [this] {
        exportar dialog(*this);
        dialog.exec();
    });
    connect(mnucomparar, &QAction::triggered, this, [this] {
        comparar dialog(*this);
        dialog.exec();
    });
}

// Only the Insertar and Herramientas menus and the two save entries change; Abrir, Salir, Opciones
// and Ayuda stay enabled in every state.
void principal::habilitarmenus(bool enabled) {
    // A disabled menu takes its entries' shortcuts (F5, F8) with it.
    for (QMenu* menu : {mnuinsertarsup, mnuherramientas}) {
        // Each entry is switched on its own as well as its menu, so a shortcut cannot fire an
        // entry while its menu is off.
        menu->menuAction()->setEnabled(enabled);
        for (QAction* a : menu->actions())
            a->setEnabled(enabled);
    }
    mnuguardar->setEnabled(enabled);
    mnuguardarcomo->setEnabled(enabled);
}

// The state at start: no file open.
void principal::sinarchivo() {
    // Clearing the path makes hayarchivo() false.
    rutaref_.clear();
    carpetaref_.clear();
    // Status panel 1 holds the file state, panel 2 the loading and saving text, and panel 3 the
    // object count.
    barraestado->setPanel(1, QStringLiteral("Debe abrir un archivo REF"));
    habilitarmenus(false);
}

bool principal::eventFilter(QObject* watched, QEvent* event) {
    // The filter only watches presses: returning the base result lets every event go on to the
    // list as usual.
    if (event->type() == QEvent::MouseButtonPress) rowJustChanged_ = false;
    return QMainWindow::eventFilter(watched, event);
}

void principal::closeEvent(QCloseEvent* event) {
    // The window closes only when puedecerrar agrees; otherwise the close is ignored and the
    // window stays.
    if (puedecerrar())
        event->accept();
    else
        event->ignore();
}

// --- Progress --------------------------------------------------------------------------------
// Loading reports every line; the bar is repainted when it moved a visible step, and at most
// every 50 ms, so a big file loads at the speed of the catalogue and not of the screen.

void principal::setMaximum(int maximum) {
    // The maximum is kept as given for the step and end checks, but the bar gets at least 1. A
    // zero maximum would otherwise give a 0 to 0 range, which Qt shows as busy.
    progressMaximum_ = maximum;
    progreso->setMaximum(std::max(maximum, 1));
    // Resetting shownValue_ lets the next value past the step check after a new maximum.
    shownValue_ = -1;
}

void principal::setValue(int value) {
    progressValue_ = value;
    // The step is 1/200 of the maximum and never less than 1. With a maximum of 10000 the step is
    // 50, so a value of 1230 after 1200 was shown is skipped. With a maximum of 100, 100/200 gives
    // 0, which becomes 1.
    const int step = std::max(progressMaximum_ / 200, 1);
    // Zero and any value at or past the maximum are always painted, so the bar starts empty and
    // ends full whatever the timing.
    const bool atEnd = value == 0 || value >= progressMaximum_;
    if (!atEnd && shownValue_ >= 0 && std::abs(value - shownValue_) < step) return;
    // sinceRepaint_ is invalid until its first start, so the first report is never held back by
    // the 50 ms check.
    if (!atEnd && sinceRepaint_.isValid() && sinceRepaint_.elapsed() < 50) return;
    shownValue_ = value;
    // The value is clamped because QProgressBar ignores a value outside its range; a value past
    // the maximum still shows a full bar.
    progreso->setValue(std::min(value, progreso->maximum()));
    // repaint paints at once instead of scheduling the paint as update does, so the bar moves even
    // when no event-loop turn comes between reports.
    progreso->repaint();
    sinceRepaint_.start();
}

void principal::setStatusText(const QString& text) {
    // The status text is painted at once for the same reason as the bar.
    barraestado->setPanel(2, text);
    barraestado->repaint();
}

} // namespace kestrin
