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
    c->setEditable(freeText);
    if (freeText) {
        // Typed text is written as typed: the list may suggest, never complete on its own.
        c->setInsertPolicy(QComboBox::NoInsert);
        c->completer()->setCompletionMode(QCompleter::PopupCompletion);
    }
    return c;
}

void choose(QComboBox* box, const QString& entry) {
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
    Label1 = label(this, "Label1", QStringLiteral("Archivo:"), twips(240, 360, 705, 240));
    Text1 = control<QLineEdit>(this, "Text1", twips(1440, 360, insertar ? 2415 : 3375, 285));
    Text1->setReadOnly(!insertar);
    if (masivo) {
        Label1->hide();
        Text1->hide();
    }
    if (insertar || masivo) {
        Picture1 = control<QWidget>(this, "Picture1", twips(3960, 240, 975, 495));
    }
    if (insertar) {
        Command3 = control<QPushButton>(Picture1, "Command3", twips(0, 130, 855, 255));
        Command3->setText(QStringLiteral("&Explorar"));
        Command3->setAutoDefault(false); // Enter in a field browses nothing
    }
    Label5 = label(this, "Label5", QStringLiteral("Tipo:"), twips(240, 840 - up, 450, 240));
    Combo3 = list(this, "Combo3", twips(1440, 840 - up, 3375, 315));
    Label2 = label(this, "Label2", QStringLiteral("Clase:"), twips(240, 1320 - up, 540, 240));
    Combo1 = list(this, "Combo1", twips(1440, 1320 - up, 3375, 315), true);
    Label3 =
        label(this, "Label3", QStringLiteral("Descripción:"), twips(240, 1800 - up, 1050, 240));
    Text2 = control<QLineEdit>(this, "Text2", twips(1440, 1800 - up, 3375, 285));
    Label4 = label(this, "Label4", QStringLiteral("Sombra:"), twips(240, 2280 - up, 750, 240));
    Combo2 = list(this, "Combo2", twips(1440, 2280 - up, 3375, 315));
    Label6 = label(this, "Label6", QStringLiteral("Alineación:"), twips(240, 2760 - up, 945, 240));
    Combo4 = list(this, "Combo4", twips(1440, 2760 - up, 3375, 315));
    Label7 = label(this, "Label7", QStringLiteral("Surtidor:"), twips(240, 3240 - up, 765, 240));
    Combo5 = list(this, "Combo5", twips(1440, 3240 - up, 3375, 315));

    const bool dialog = insertar || masivo;
    const int left = dialog ? 1320 : 1200, right = dialog ? 2880 : 2760;
    const int top = 3720 - flagsUp;
    Check1 = check(this, "Check1", QStringLiteral("Animación"), twips(left, top, 1455, 255));
    Check2 = check(this, "Check2", QStringLiteral("NoDirLight"), twips(right, top, 1455, 255));
    Check3 =
        check(this, "Check3", QStringLiteral("StoreMatrix"), twips(left, top + 360, 1455, 255));
    Check4 =
        check(this, "Check4", QStringLiteral("TunnelEntrance"), twips(right, top + 360, 1455, 255));
    Check5 = check(this, "Check5", QStringLiteral("Objeto Colindante"),
                   dialog ? twips(1320, top + 720, 1815, 255) : twips(1800, 4440, 1695, 255));

    for (QWidget* w :
         std::initializer_list<QWidget*>{Text1, Text2, Combo1, Combo2, Combo3, Combo4, Combo5})
        w->setFont(sansSerifBold());
}

void camposobjeto::llenarlistas() {
    Combo5->clear();
    Combo5->addItems(etiquetas::surtidores());
    Combo2->clear();
    Combo2->addItems(etiquetas::sombras());
    Combo4->clear();
    Combo4->addItems(etiquetas::alineaciones());
    Combo3->clear();
    Combo3->addItems(etiquetas::tipos());
    for (QComboBox* box : {Combo2, Combo3, Combo4, Combo5})
        box->setCurrentIndex(-1);
}

void camposobjeto::ponerclases(const QStringList& clases) {
    Combo1->clear();
    for (const QString& clase : clases)
        if (!clase.isEmpty()) Combo1->addItem(clase);
    Combo1->setCurrentIndex(-1);
}

void camposobjeto::cargarinsercion(principal& owner) {
    llenarlistas();
    QStringList clases;
    if (Catalogue* catalogue = owner.catalogo()) {
        try {
            clases = catalogue->classes();
        } catch (const CatalogueError& e) {
            owner.dialogos().message(window(), errorMessage(e.message()));
        }
    }
    ponerclases(clases);
    Combo5->setEnabled(false);
    connect(Combo3, &QComboBox::activated, this,
            [this] { Combo5->setEnabled(Combo3->currentText() == u"PickUp"); });
}

void camposobjeto::mostrar(const ObjectRecord& row) {
    Text2->setText(row.descripcion);
    choose(Combo3, etiquetas::tipoEnLista(row.tipo));
    if (etiquetas::esSurtidor(row.tipo)) {
        Combo5->setEnabled(true);
        choose(Combo5, etiquetas::surtidorEtiqueta(row.surtidor));
    } else {
        choose(Combo5, QStringLiteral(" "));
        Combo5->setEnabled(false);
    }
    Combo1->setCurrentText(row.clase);
    choose(Combo2, etiquetas::sombraEtiqueta(row.sombra));
    choose(Combo4, etiquetas::alineacionEtiqueta(row.alineacion));
    Check1->setChecked(etiquetas::marcado(row.animacion));
    Check5->setChecked(etiquetas::marcado(row.ocolisionable));
    Check2->setChecked(etiquetas::marcado(row.nodirlight));
    Check3->setChecked(etiquetas::marcado(row.storematrix));
    Check4->setChecked(etiquetas::marcado(row.tunnelentrance));
}

std::optional<QString> camposobjeto::rechazo() const {
    if (uso_ != Uso::masivo && Text1->text().isEmpty())
        return QStringLiteral("Debe especificar un archivo *.s");
    if (Text2->text().isEmpty()) return QStringLiteral("Debe especificar una descripción");
    if (Combo1->currentText().isEmpty()) return QStringLiteral("Debe especificar una clase");
    if (Combo3->currentText().isEmpty())
        return QStringLiteral("Debe especificar el tipo de objeto");
    return std::nullopt;
}

ObjectRecord camposobjeto::valores() const {
    ObjectRecord r;
    r.tipo = Combo3->currentText();
    r.archivo = Text1->text();
    r.clase = Combo1->currentText();
    r.descripcion = Text2->text();
    r.sombra = etiquetas::sombraToken(Combo2->currentText());
    r.alineacion = etiquetas::alineacionToken(Combo4->currentText());
    r.animacion = etiquetas::bandera(Check1->isChecked());
    r.ocolisionable = etiquetas::bandera(Check5->isChecked());
    r.nodirlight = etiquetas::bandera(Check2->isChecked());
    r.storematrix = etiquetas::bandera(Check3->isChecked());
    r.tunnelentrance = etiquetas::bandera(Check4->isChecked());
    r.surtidor = etiquetas::surtidorToken(Combo5->currentText());
    return r;
}

} // namespace kestrin
