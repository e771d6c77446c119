/*
 * Builds and runs the insert-object dialog. It holds a camposobjeto panel in insert mode and the
 * Insertar and Cancelar buttons, all placed in twips at a fixed size. explorar fills the panel's
 * file-name field from a file picker. insertar checks the panel's values, then writes them to the
 * owner's catalogue, asking first when the name is already there. Only a stored record marks
 * changes, refills the main list and closes the dialog with accept; any refusal, declined question
 * or catalogue error leaves it open.
 */
#include "ui/nuevoobjeto.h"

#include "core/dialogs.h"
#include "ui/avisos.h"
#include "ui/camposobjeto.h"
#include "ui/principal.h"
#include "ui/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <orvix/pathcase.h>

namespace kestrin {

nuevoobjeto::nuevoobjeto(principal& owner) : QDialog(&owner), owner_(owner) {
    setObjectName(QStringLiteral("nuevoobjeto"));
    setWindowTitle(caption(QStringLiteral("Insertar Objeto")));
    setFixedSize(px(5295), px(5385));

    Frame4 = new camposobjeto(camposobjeto::Uso::insertar, this);
    Frame4->setGeometry(twips(120, 0, 5055, 4815));
    Command1 = new QPushButton(QStringLiteral("&Insertar"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twips(600, 4920, 1695, 375));
    Command2 = new QPushButton(QStringLiteral("&Cancelar"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(twips(3000, 4920, 1695, 375));
    // No button answers Enter: the dialog inserts only when "&Insertar" itself is pressed.
    Command1->setAutoDefault(false);
    Command2->setAutoDefault(false);

    const camposobjeto& f = *Frame4;
    // Each setTabOrder links one widget to the next, so Tab runs from the check boxes through the
    // text fields to the two buttons and ends on the browse button.
    QWidget* order[] = {f.ocolisionable, f.tunnelentrance, f.storematrix, f.nodirlight,
                        f.animacion,     f.surtidor,       f.alineacion,  f.tipo,
                        f.clase,         f.descripcion,    f.archivo,     f.sombra,
                        Command1,        Command2,         f.browseButton};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Focus starts on the first widget of the tab chain.
    f.ocolisionable->setFocus();

    // Load: the fixed lists, the classes in use (none in an empty catalogue), no pickup.
    Frame4->cargarinsercion(owner_);

    connect(Frame4->browseButton, &QPushButton::clicked, this, &nuevoobjeto::explorar);
    connect(Command1, &QPushButton::clicked, this, &nuevoobjeto::insertar);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
}

void nuevoobjeto::explorar() {
    const QString shapes = owner_.carpetaref() + QStringLiteral("shapes/");
    // The picker opens in the open REF file's "shapes/" folder, with its letter case resolved by
    // orvix::resolveNoCase as the other shape paths are.
    const std::optional<QString> chosen = owner_.dialogos().file(
        this, {FileRequest::Kind::open, QStringLiteral("Abrir"), orvix::resolveNoCase(shapes),
               QStringLiteral("Objetos 3D |*.s| Texturas |*.ace"), false, QString()});
    // Only the file name is kept, not its folder: picking ".../shapes/puente.s" writes "puente.s".
    // A cancelled picker leaves the field unchanged.
    if (chosen) Frame4->archivo->setText(QFileInfo(*chosen).fileName());
}

void nuevoobjeto::insertar() {
    Dialogs& dialogs = owner_.dialogos();
    // rechazo gives the reason the panel's values cannot be stored, if any; then nothing is looked
    // up or written and the dialog stays open.
    if (const auto refusal = Frame4->rechazo()) {
        dialogs.message(this, errorMessage(*refusal));
        return;
    }
    Catalogue* catalogue = owner_.catalogo();
    // With no open catalogue the method returns without a message and without closing.
    if (!catalogue) return;
    const ObjectRecord record = Frame4->valores();

    bool present = true; // a lookup that fails counts as present: the user is asked
    try {
        present = catalogue->exists(record.archivo);
    } catch (const CatalogueError&) {
    }
    try {
        if (present) {
            if (dialogs.message(this, avisos::sobreescribir(record.archivo)) != Answer::yes) return;
            catalogue->replace(record); // the old rows go only if the new one is stored
        } else {
            catalogue->insert(record);
        }
    } catch (const CatalogueError& e) {
        dialogs.message(this, errorMessage(e.message()));
        return;
    }
    dialogs.message(this, {QStringLiteral("Objeto insertado correctamente."),
                           caption(QStringLiteral("Información")), Icon::information, Buttons::ok,
                           Answer::ok});
    // The unsaved-changes flag is set and the main list refilled, which also updates its count,
    // before accept closes the dialog.
    owner_.marcarcambios();
    owner_.llenarobjetos();
    accept();
}

} // namespace kestrin
