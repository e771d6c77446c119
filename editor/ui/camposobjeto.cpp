/*
 * Builds the object fields that three uses share. insertar shows an editable file box with an
 * Explorar button, masivo hides the file row and moves the rest up, and any other use shows the
 * file read-only. llenarlistas and ponerclases fill the lists from etiquetas and the catalogue,
 * and mostrar puts a catalogue row into the fields. rechazo names the first required field that is
 * missing, and valores turns the fields back into a row, mapping list captions to stored tokens
 * through etiquetas. cargarinsercion prepares the fields for a new object.
 */
#include "ui/camposobjeto.h"

#include "core/dialogs.h"
#include "core/etiquetas.h"
#include "ui/controles.h"
#include "ui/principal.h"
#include "ui/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kestrin {

namespace {

// The fonts the fields were drawn with, or the nearest this desktop has: a narrow sans for
// Tahoma, a plain one for the old bitmap sans.
QFont tahoma() {
    QFont f;
    f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed"),
                   QStringLiteral("Liberation Sans")});
    f.setStyleHint(QFont::SansSerif);
    // At 96 DPI, 9.75 points is 13 pixels and the 8.25 points below is 11.
    f.setPointSizeF(9.75);
    return f;
}

QFont sansSerifBold() {
    QFont f;
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                   QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans Condensed")});
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(8.25);
    f.setBold(true);
    return f;
}

// Room for the whole caption in whatever font the desktop gives.
void fitCaption(QWidget* w) {
    // The width only grows: a caption that fits its twip rectangle keeps the designed width.
    w->resize(std::max(w->width(), w->sizeHint().width()), w->height());
}

QLabel* label(QWidget* parent, const char* name, const QString& text, QRect where) {
    auto* l = control<QLabel>(parent, name, where.adjusted(0, -2, 0, 2));
    l->setText(text);
    l->setFont(tahoma());
    fitCaption(l);
    return l;
}

QCheckBox* check(QWidget* parent, const char* name, const QString& text, QRect where) {
    auto* c = control<QCheckBox>(parent, name, where.adjusted(0, -2, 0, 2));
    c->setText(text);
    fitCaption(c);
    return c;
}

QComboBox* list(QWidget* parent, const char* name, QRect where, bool freeText = false) {
    auto* c = control<QComboBox>(parent, name, where.adjusted(0, -2, 0, 2));
    // Only the class list accepts free text; the other lists take only their listed entries.
    c->setEditable(freeText);
    if (freeText) {
        // Typed text is written as typed: the list may suggest, never complete on its own.
        c->setInsertPolicy(QComboBox::NoInsert);
        c->completer()->setCompletionMode(QCompleter::PopupCompletion);
    }
    return c;
}

void choose(QComboBox* box, const QString& entry) {
    // An entry not in the list makes findText return -1, which leaves the box with no current item
    // instead of a stale one.
    box->setCurrentIndex(box->findText(entry));
}

} // namespace

camposobjeto::camposobjeto(Uso uso, QWidget* parent) : QGroupBox(parent), uso_(uso) {
    const bool insertar = uso == Uso::insertar;
    const bool masivo = uso == Uso::masivo;
    setObjectName(QStringLiteral("Frame4"));
    setTitle(QStringLiteral(" Datos "));

    // Without a file box the fields move up a row, and the flags a little less.
    const int up = masivo ? 480 : 0, flagsUp = masivo ? 360 : 0;
    archivoLabel = label(this, "Label1", QStringLiteral("Archivo:"), twips(240, 360, 705, 240));
    archivo = control<QLineEdit>(this, "Text1", twips(1440, 360, insertar ? 2415 : 3375, 285));
    archivo->setReadOnly(!insertar);
    if (masivo) {
        archivoLabel->hide();
        archivo->hide();
    }
    if (insertar || masivo) {
        // The holder exists for masivo too, but only insertar puts a button in it.
        browseHolder = control<QWidget>(this, "Picture1", twips(3960, 240, 975, 495));
    }
    if (insertar) {
        // This rectangle is relative to the holder, not to the group.
        browseButton = control<QPushButton>(browseHolder, "Command3", twips(0, 130, 855, 255));
        browseButton->setText(QStringLiteral("&Explorar"));
        browseButton->setAutoDefault(false); // Enter in a field browses nothing
    }
    tipoLabel = label(this, "Label5", QStringLiteral("Tipo:"), twips(240, 840 - up, 450, 240));
    tipo = list(this, "Combo3", twips(1440, 840 - up, 3375, 315));
    claseLabel = label(this, "Label2", QStringLiteral("Clase:"), twips(240, 1320 - up, 540, 240));
    clase = list(this, "Combo1", twips(1440, 1320 - up, 3375, 315), true);
    descripcionLabel =
        label(this, "Label3", QStringLiteral("Descripción:"), twips(240, 1800 - up, 1050, 240));
    descripcion = control<QLineEdit>(this, "Text2", twips(1440, 1800 - up, 3375, 285));
    sombraLabel = label(this, "Label4", QStringLiteral("Sombra:"), twips(240, 2280 - up, 750, 240));
    sombra = list(this, "Combo2", twips(1440, 2280 - up, 3375, 315));
    alineacionLabel =
        label(this, "Label6", QStringLiteral("Alineación:"), twips(240, 2760 - up, 945, 240));
    alineacion = list(this, "Combo4", twips(1440, 2760 - up, 3375, 315));
    surtidorLabel =
        label(this, "Label7", QStringLiteral("Surtidor:"), twips(240, 3240 - up, 765, 240));
    surtidor = list(this, "Combo5", twips(1440, 3240 - up, 3375, 315));

    const bool dialog = insertar || masivo;
    // Inside dialogs the flag columns sit 120 twips further to the right.
    const int left = dialog ? 1320 : 1200, right = dialog ? 2880 : 2760;
    const int top = 3720 - flagsUp;
    animacion = check(this, "Check1", QStringLiteral("Animación"), twips(left, top, 1455, 255));
    nodirlight = check(this, "Check2", QStringLiteral("NoDirLight"), twips(right, top, 1455, 255));
    storematrix =
        check(this, "Check3", QStringLiteral("StoreMatrix"), twips(left, top + 360, 1455, 255));
    tunnelentrance =
        check(this, "Check4", QStringLiteral("TunnelEntrance"), twips(right, top + 360, 1455, 255));
    // Outside dialogs this flag has its own fixed rectangle, rather than sitting under the left
    // column.
    ocolisionable =
        check(this, "Check5", QStringLiteral("Objeto Colindante"),
              dialog ? twips(1320, top + 720, 1815, 255) : twips(1800, 4440, 1695, 255));

    // The input controls take the bold font; labels keep Tahoma and check boxes keep the default
    // font.
    for (QWidget* w : std::initializer_list<QWidget*>{archivo, descripcion, clase, sombra, tipo,
                                                      alineacion, surtidor})
        w->setFont(sansSerifBold());
}

void camposobjeto::llenarlistas() {
    surtidor->clear();
    surtidor->addItems(etiquetas::surtidores());
    sombra->clear();
    sombra->addItems(etiquetas::sombras());
    alineacion->clear();
    alineacion->addItems(etiquetas::alineaciones());
    tipo->clear();
    tipo->addItems(etiquetas::tipos());
    // No entry starts chosen, so rechazo sees an empty tipo until one is picked.
    for (QComboBox* box : {sombra, tipo, alineacion, surtidor})
        box->setCurrentIndex(-1);
}

void camposobjeto::ponerclases(const QStringList& clases) {
    clase->clear();
    for (const QString& name : clases)
        if (!name.isEmpty()) clase->addItem(name);
    clase->setCurrentIndex(-1);
}

void camposobjeto::cargarinsercion(principal& owner) {
    llenarlistas();
    QStringList clases;
    if (Catalogue* catalogue = owner.catalogo()) {
        try {
            clases = catalogue->classes();
        } catch (const CatalogueError& e) {
            // A failed class query is reported, but the fields still load with an empty class
            // list.
            owner.dialogos().message(window(), errorMessage(e.message()));
        }
    }
    ponerclases(clases);
    surtidor->setEnabled(false);
    // activated fires only on a choice made by the user, not on the setCurrentIndex calls from
    // mostrar or llenarlistas. So surtidor is enabled only while the tipo the user picked is
    // "PickUp".
    connect(tipo, &QComboBox::activated, this,
            [this] { surtidor->setEnabled(tipo->currentText() == u"PickUp"); });
}

void camposobjeto::mostrar(const ObjectRecord& row) {
    descripcion->setText(row.descripcion);
    choose(tipo, etiquetas::tipoEnLista(row.tipo));
    if (etiquetas::esSurtidor(row.tipo)) {
        // Here surtidor follows esSurtidor for the row, whatever the activated handler last set.
        surtidor->setEnabled(true);
        choose(surtidor, etiquetas::surtidorEtiqueta(row.surtidor));
    } else {
        // A row that is not a surtidor selects the " " entry if the list has one, and otherwise no
        // entry.
        choose(surtidor, QStringLiteral(" "));
        surtidor->setEnabled(false);
    }
    // On the editable box, setCurrentText shows the class even when it is not among the listed
    // ones.
    clase->setCurrentText(row.clase);
    choose(sombra, etiquetas::sombraEtiqueta(row.sombra));
    choose(alineacion, etiquetas::alineacionEtiqueta(row.alineacion));
    animacion->setChecked(etiquetas::marcado(row.animacion));
    ocolisionable->setChecked(etiquetas::marcado(row.ocolisionable));
    nodirlight->setChecked(etiquetas::marcado(row.nodirlight));
    storematrix->setChecked(etiquetas::marcado(row.storematrix));
    tunnelentrance->setChecked(etiquetas::marcado(row.tunnelentrance));
}

std::optional<QString> camposobjeto::rechazo() const {
    // Fields are checked in this order and only the first failure is returned; masivo has no file
    // to require.
    if (uso_ != Uso::masivo && archivo->text().isEmpty())
        return QStringLiteral("Debe especificar un archivo *.s");
    if (descripcion->text().isEmpty()) return QStringLiteral("Debe especificar una descripción");
    if (clase->currentText().isEmpty()) return QStringLiteral("Debe especificar una clase");
    if (tipo->currentText().isEmpty()) return QStringLiteral("Debe especificar el tipo de objeto");
    return std::nullopt;
}

ObjectRecord camposobjeto::valores() const {
    ObjectRecord r;
    // tipo is stored as its caption, while sombra, alineacion and surtidor go through their token
    // mappings.
    r.tipo = tipo->currentText();
    // In masivo the hidden file box is still read, so the row carries whatever text that box
    // holds.
    r.archivo = archivo->text();
    r.clase = clase->currentText();
    r.descripcion = descripcion->text();
    r.sombra = etiquetas::sombraToken(sombra->currentText());
    r.alineacion = etiquetas::alineacionToken(alineacion->currentText());
    r.animacion = etiquetas::bandera(animacion->isChecked());
    r.ocolisionable = etiquetas::bandera(ocolisionable->isChecked());
    r.nodirlight = etiquetas::bandera(nodirlight->isChecked());
    r.storematrix = etiquetas::bandera(storematrix->isChecked());
    r.tunnelentrance = etiquetas::bandera(tunnelentrance->isChecked());
    r.surtidor = etiquetas::surtidorToken(surtidor->currentText());
    return r;
}

} // namespace kestrin
