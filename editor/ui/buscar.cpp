/*
 * Builds the search dialog at fixed twip positions and connects its three buttons. buscarobjeto
 * asks the owner's open catalogue for file names that match the typed pattern and fills the list,
 * and Editar and Eliminar are enabled only once something is listed. Those two buttons act on the
 * selected entry through objetoelegido and close the dialog when the action succeeds. The owner
 * supplies the dialogs, the catalogue and the refill of its object list.
 */
#include "ui/buscar.h"

#include "core/dialogs.h"
#include "ui/avisos.h"
#include "ui/controles.h"
#include "ui/objetoelegido.h"
#include "ui/principal.h"
#include "ui/twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace kestrin {

buscar::buscar(principal& owner) : QDialog(&owner), owner_(owner) {
    setObjectName(QStringLiteral("buscar"));
    setWindowTitle(caption(QStringLiteral("Búsqueda")));
    setFixedSize(px(3990), px(4365));

    Label1 = control<QLabel>(this, "Label1", twips(120, 120, 3735, 195).adjusted(0, -2, 0, 2));
    Label1->setText(QStringLiteral("Introduzca el nombre del objeto a buscar:"));
    Text1 = control<QLineEdit>(this, "Text1", twips(120, 480, 2655, 285));
    Text1->setToolTip(QStringLiteral("Recuerde que puede utilizar el * como comodín"));
    Command1 =
        control<QPushButton>(this, "Command1", twips(2880, 480, 975, 255).adjusted(0, -2, 0, 2));
    Command1->setText(QStringLiteral("&Buscar"));
    Label2 = control<QLabel>(this, "Label2", twips(120, 960, 3735, 195).adjusted(0, -2, 0, 2));
    Label2->setText(QStringLiteral("Resultado de la Búsqueda:"));
    List1 = control<QListWidget>(this, "List1", twips(120, 1320, 3735, 2205));
    List1->setUniformItemSizes(true);
    Command2 = control<QPushButton>(this, "Command2", twips(2160, 3720, 735, 375));
    Command2->setText(QStringLiteral("&Editar"));
    Command3 = control<QPushButton>(this, "Command3", twips(3000, 3720, 735, 375));
    Command3->setText(QStringLiteral("&Eliminar"));
    // Enter in the text box searches; the other buttons act only when pressed themselves.
    Command1->setDefault(true);
    Command2->setAutoDefault(false);
    Command3->setAutoDefault(false);
    // Nothing is listed yet, so edit and delete start disabled.
    acciones(false);

    QWidget* order[] = {Text1, Command1, List1, Command2, Command3};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    Text1->setFocus();

    connect(Command1, &QPushButton::clicked, this, &buscar::buscarobjeto);
    connect(Command2, &QPushButton::clicked, this, &buscar::editar);
    connect(Command3, &QPushButton::clicked, this, &buscar::eliminar);
}

void buscar::acciones(bool enabled) {
    Command2->setEnabled(enabled);
    Command3->setEnabled(enabled);
}

QString buscar::elegido() const {
    const QListWidgetItem* item = List1->currentItem();
    // An item can be current without being selected; only a selected one counts, and otherwise the
    // empty name goes to objetoelegido.
    return item && item->isSelected() ? item->text() : QString();
}

void buscar::buscarobjeto() {
    Dialogs& dialogs = owner_.dialogos();
    const QString patron = Text1->text(); // searched exactly as typed, blanks included
    // An empty pattern is refused before the list is cleared, so the earlier results stay on
    // screen.
    if (patron.isEmpty()) {
        dialogs.message(this, {QStringLiteral("Debe especificar alguna palabra"),
                               caption(QStringLiteral("Aviso")), Icon::exclamation, Buttons::ok,
                               Answer::ok});
        return;
    }
    List1->clear();
    Catalogue* catalogue = owner_.catalogo();
    // With no open catalogue the list stays cleared and the buttons keep their last state.
    if (!catalogue) return;
    QStringList found;
    try {
        found = catalogue->fileNamesLike(patron);
    } catch (const CatalogueError& e) {
        // On a catalogue error the list stays cleared and the buttons are not changed.
        dialogs.message(this, errorMessage(e.message()));
        return;
    }
    if (found.isEmpty()) {
        acciones(false);
        dialogs.message(this, avisos::informacion(
                                  QStringLiteral("La búsqueda no ha producido ningún resultado."),
                                  QStringLiteral("Resultado de la Búsqueda")));
        // After a search with no result the pattern is cleared, so the next search starts blank.
        Text1->clear();
        return;
    }
    found.removeAll(QString()); // a row without a name matches "*" but cannot be listed
    List1->addItems(found);
    acciones(true);
}

void buscar::editar() {
    if (objetoelegido::editar(owner_, this, elegido())) accept();
}

void buscar::eliminar() {
    if (!objetoelegido::eliminar(owner_, this, elegido(),
                                 QStringLiteral("El archivo ha sido borrado con éxito.")))
        return;
    accept();
    // The owner's object list is refilled only after a successful deletion, so it no longer shows
    // the deleted object.
    owner_.llenarobjetos();
}

} // namespace kestrin
